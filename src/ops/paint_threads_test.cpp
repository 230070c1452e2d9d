// The painting passes give bit-identical results on one worker and on many.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ops/gradient_fill.h"
#include "ops/magic_erase.h"
#include "ops/paint_fill.h"
#include "core/parallel.h"

namespace lf::ops {
namespace {

using geom::Rect;

struct Fixture {
    Rect area{-300, -200, 700, 500};
    raster::Surface layer{color::kRgba8};
    raster::Surface selection{color::kGray8};
    std::vector<std::uint8_t> mask;

    Fixture() {
        std::mt19937 rng(3);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(area.area()) * 4);
        for (auto& b : px) b = static_cast<std::uint8_t>(rng());
        layer.write_interleaved(area, px);
        std::vector<std::uint8_t> sel(static_cast<std::size_t>(area.area()));
        for (auto& b : sel) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : rng());
        selection.write_interleaved(area, sel);
        mask.resize(static_cast<std::size_t>(area.area()));
        for (auto& b : mask) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng());
    }
};

template <class Patch>
bool same(const std::vector<Patch>& a, const std::vector<Patch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].rect != b[i].rect) return false;
        if constexpr (requires { a[i].values; }) {
            if (a[i].values.size() != b[i].values.size() ||
                std::memcmp(a[i].values.data(), b[i].values.data(), a[i].values.size() * sizeof(float)) != 0)
                return false;
        } else {
            if (a[i].bytes != b[i].bytes) return false;
        }
    }
    return true;
}

template <class Run>
void expect_thread_independent(Run run) {
    decltype(run()) one, many;
    core::with_thread_count(1, [&] { one = run(); });
    core::with_thread_count(16, [&] { many = run(); });
    EXPECT_FALSE(one.empty());
    EXPECT_TRUE(same(one, many));
}

TEST(PaintThreads, ResultsDoNotDependOnTheThreadCount) {
    const Fixture fx;
    expect_thread_independent([&] {
        FillParams p{.layer = fx.layer, .mask = {fx.area, fx.mask}, .opacity = 0.8f, .selection = &fx.selection,
                     .color = {0.9f, 0.3f, 0.1f, 0.7f}, .mode = color::BlendMode::Overlay};
        return fill_masked(fx.area, p);
    });
    expect_thread_independent([&] {
        GradientParams p{.layer = fx.layer, .opacity = 0.9f, .selection = &fx.selection,
                         .mode = color::BlendMode::Hue,
                         .gradient = {.style = GradientStyle::Angle, .start = {10, 20}, .end = {400, 300},
                                      .dither = true,
                                      .stops = {rgba_stop(0, 1, 0, 0, 1), rgba_stop(0.4f, 0, 1, 0, 0.5f), rgba_stop(1, 0, 0, 1, 1)}}};
        return fill_gradient(fx.area, p);
    });
    expect_thread_independent([&] {
        MagicEraseParams p{.layer = fx.layer, .mask = {fx.area, fx.mask}, .opacity = 0.6f, .selection = &fx.selection};
        return magic_erase(fx.area, p);
    });
}

}  // namespace
}  // namespace lf::ops
