#include "plugins/plugin_filter.h"

#include "core/parallel.h"
#include "plugins/plugin_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace lf::plugins {
namespace {

namespace fs = std::filesystem;
using geom::Rect;
using raster::Surface;

LoadedPlugin invert_plugin(const std::string& extra = "") {
    fs::path out = fs::temp_directory_path() / ("lf_filter_" + std::to_string(::getpid()) + ".wasm");
    std::string cmd = "clang-14 --target=wasm32 -nostdlib -O2 -mbulk-memory -fuse-ld=lld -Wl,--no-entry" + extra +
                      " -Wl,--export=bl_abi_version -Wl,--export=bl_manifest -Wl,--export=bl_alloc"
                      " -Wl,--export=bl_filter -o " + out.string() + " " +
                      (fs::path(LF_TEST_DATA) / "plugins" / "invert.c").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto p = load_plugin_file(out, {});
    fs::remove(out);
    EXPECT_TRUE(p) << p.error().message();
    return std::move(*p);
}

Surface layer() {
    Surface s(color::kRgba8);
    const Rect r{0, 0, 600, 300};
    std::vector<float> px(static_cast<std::size_t>(r.width() * r.height()) * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<float>((i * 31) % 256) / 255.0f;
    s.write_f32(r, px);
    return s;
}

TEST(RunPluginFilter, InvertsOnlyInsideTheMaskOnAnyThreadCount) {
    const LoadedPlugin plugin = invert_plugin();
    const Surface source = layer();
    Surface mask(color::PixelFormat{color::ColorMode::Grayscale, core::SampleType::U8, false});
    const Rect selected{100, 50, 530, 280};
    mask.fill_rect(selected, std::vector<float>{1.0f});
    const Rect canvas{0, 0, 600, 300};

    std::optional<Surface> first;
    for (int threads : {1, 16}) {
        std::expected<Surface, PluginError> out = std::unexpected(PluginError{});
        core::with_thread_count(threads, [&] { out = run_plugin_filter(plugin, source, canvas, &mask, nlohmann::json::object()); });
        ASSERT_TRUE(out) << out.error().message();
        for (std::int32_t y = 0; y < 300; y += 7)
            for (std::int32_t x = 0; x < 600; x += 3) {
                std::array<float, 4> was{}, now{};
                source.pixel_f32(x, y, was);
                out->pixel_f32(x, y, now);
                const bool inside = x >= selected.x0 && x < selected.x1 && y >= selected.y0 && y < selected.y1;
                for (int c = 0; c < 4; ++c) {
                    float want = inside && c < 3 ? 1.0f - was[c] : was[c];
                    ASSERT_NEAR(now[c], want, 1e-6f) << x << "," << y << " c" << c << " threads " << threads;
                }
            }
        if (first) EXPECT_TRUE(*first == *out) << "threads " << threads;
        else first = std::move(*out);
    }
}

TEST(RunPluginFilter, FailedOrCancelledRunsReturnTheCauseAndLeaveTheSourceAlone) {
    const LoadedPlugin plugin = invert_plugin();
    const Surface source = layer();
    const Surface before = source;
    const Rect canvas{0, 0, 600, 300};

    LoadedPlugin with_param = plugin;
    with_param.params = {{"amount", NumberParam{0, 1, 1}}};
    auto bad = run_plugin_filter(with_param, source, canvas, nullptr, nlohmann::json{{"amount", "all"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "plug-in parameters: `amount` must be a number");

    std::atomic<bool> cancel{true};
    auto cancelled = run_plugin_filter(plugin, source, canvas, nullptr, nlohmann::json::object(), &cancel);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message(), "plug-in failed: cancelled");

    LoadedPlugin starved = plugin;
    starved.limits.base_fuel = 1000;  // bl_filter cannot finish a band on this budget
    starved.limits.fuel_per_sample = 0;
    auto failed = run_plugin_filter(starved, source, canvas, nullptr, nlohmann::json::object());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "plug-in exceeded its instruction budget");
    EXPECT_TRUE(source == before);
}

TEST(RunPluginFilter, WaveSizeFollowsTheMemoryBudget) {
    struct Case {
        std::size_t threads;
        std::uint64_t available, instance, block;
        std::size_t want;
    } cases[] = {
        {32, 16ull << 30, 512ull << 20, 4ull << 20, 31},  // 520 MiB a band
        {32, 1ull << 40, 512ull << 20, 4ull << 20, 32},
        {8, 100ull << 20, 512ull << 20, 4ull << 20, 1},   // never fewer than one
        {1, 1ull << 40, 512ull << 20, 4ull << 20, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(wave_size(c.threads, c.available, c.instance, c.block), c.want);
}

}  // namespace
}  // namespace lf::plugins
