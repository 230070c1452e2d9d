#include "color/cmyk_transforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "color/color.h"
#include "color/convert.h"
#include "core/panic.h"
#include "core/parallel.h"

namespace lf::color {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Answers a fixed output and remembers the last input it was given.
class Probe : public PixelTransform {
public:
    explicit Probe(std::vector<float> answer) : answer_(std::move(answer)) {}
    void eval_pixel(std::span<const float> in, std::span<float> out) const override {
        last_in.assign(in.begin(), in.end());
        std::copy_n(answer_.begin(), std::min(out.size(), answer_.size()), out.begin());
    }
    mutable std::vector<float> last_in;

private:
    std::vector<float> answer_;
};

// A transform whose evaluation calls back into the slot.
class Reentrant : public PixelTransform {
public:
    void eval_pixel(std::span<const float>, std::span<float> out) const override {
        set_thread_cmyk_transform(nullptr);
        std::fill(out.begin(), out.end(), 0.0f);
    }
};

CmykTransformsPtr make(float tag, std::uint64_t fingerprint = 1) {
    return std::make_shared<CmykTransforms>(CmykTransforms{
        std::make_shared<Probe>(std::vector<float>{tag, tag, tag}),
        std::make_shared<Probe>(std::vector<float>{tag, tag, tag, tag}), fingerprint});
}

float tag_of(const CmykTransformsPtr& t) {
    float out[3];
    const float in[4] = {0, 0, 0, 0};
    t->to_srgb->eval_pixel(in, out);
    return out[0];
}

// Every test leaves the calling thread's slot empty.
class CmykSlot : public ::testing::Test {
protected:
    void TearDown() override { set_thread_cmyk_transform(nullptr); }
};

TEST_F(CmykSlot, EmptySlotUsesTheDefaultsElseTheFormulas) {
    const std::array<float, 4> cmyk{0.2f, 0, 0, 0.5f};
    const std::array<float, 3> rgb{1, 0.5f, 0};
    if (default_cmyk_to_srgb_transform()) {
        std::array<float, 3> want;
        default_cmyk_to_srgb_transform()->eval_pixel(cmyk, want);
        EXPECT_EQ(cmyk_to_srgb(cmyk), want);
    } else {
        EXPECT_EQ(cmyk_to_srgb(cmyk), cmyk_to_srgb_formula(cmyk));
    }
    if (default_srgb_to_cmyk_transform()) {
        std::array<float, 4> want;
        default_srgb_to_cmyk_transform()->eval_pixel(rgb, want);
        EXPECT_EQ(srgb_to_cmyk(rgb), want);
    } else {
        EXPECT_EQ(srgb_to_cmyk(rgb), srgb_to_cmyk_formula(rgb));
        // The formula sees the unclamped values.
        EXPECT_NEAR(srgb_to_cmyk({1.2f, 0.6f, 0.6f})[3], -0.2f, 1e-6f);
    }
}

TEST_F(CmykSlot, InstalledTransformsDecideAndSeeTheirInputs) {
    auto to = std::make_shared<Probe>(std::vector<float>{0.1f, 0.2f, 0.3f});
    auto from = std::make_shared<Probe>(std::vector<float>{0.4f, 0.3f, 0.2f, 0.1f});
    set_thread_cmyk_transform(std::make_shared<CmykTransforms>(CmykTransforms{to, from, 7}));

    // CMYK values reach the transform unclamped.
    EXPECT_EQ(cmyk_to_srgb({1.5f, -0.2f, 0.3f, 0.4f}), (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(to->last_in, (std::vector<float>{1.5f, -0.2f, 0.3f, 0.4f}));

    // sRGB values are clamped to 0..1 first; a NaN passes through.
    EXPECT_EQ(srgb_to_cmyk({1.2f, 0.5f, -0.1f}), (std::array<float, 4>{0.4f, 0.3f, 0.2f, 0.1f}));
    EXPECT_EQ(from->last_in, (std::vector<float>{1.0f, 0.5f, 0.0f}));
    srgb_to_cmyk({kNaN, 2.0f, 0.25f});
    ASSERT_EQ(from->last_in.size(), 3u);
    EXPECT_TRUE(std::isnan(from->last_in[0]));
    EXPECT_EQ(from->last_in[1], 1.0f);
    EXPECT_EQ(from->last_in[2], 0.25f);

    // Pixel and colour conversions go the same way.
    const float px[5] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    EXPECT_EQ(pixel_to_srgb({ColorMode::Cmyk, SampleType::U8, true}, px),
              (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_EQ((Color{ColorMode::Cmyk, {0, 0, 0, 0}, 1}.to_srgb()), (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(srgb_to_pixel({ColorMode::Cmyk, SampleType::F32, false}, {0, 0, 0, 1}),
              (std::vector<float>{0.4f, 0.3f, 0.2f, 0.1f}));
}

TEST_F(CmykSlot, WithTransformRestoresThePreviousContent) {
    const auto a = make(0.25f), b = make(0.5f), c = make(0.75f);
    set_thread_cmyk_transform(b);

    const float seen = with_thread_cmyk_transform(a, [&] {
        const float inner = cmyk_to_srgb({0, 0, 0, 0})[0];
        set_thread_cmyk_transform(c);  // the job installs something else itself
        return inner;
    });
    EXPECT_EQ(seen, 0.25f);
    EXPECT_EQ(thread_cmyk_transform(), b);

    // Nothing to install over something installed: the job runs with the slot empty.
    with_thread_cmyk_transform(nullptr, [] { EXPECT_EQ(thread_cmyk_transform(), nullptr); });
    EXPECT_EQ(thread_cmyk_transform(), b);

    // Nested uses unwind in order.
    with_thread_cmyk_transform(a, [&] {
        with_thread_cmyk_transform(c, [&] { EXPECT_EQ(thread_cmyk_transform(), c); });
        EXPECT_EQ(thread_cmyk_transform(), a);
    });
    EXPECT_EQ(thread_cmyk_transform(), b);

    // A job that fails still gives the slot back, so a pool worker does not keep
    // a document's transforms for unrelated work.
    EXPECT_THROW(with_thread_cmyk_transform(a, []() -> int { throw std::runtime_error("job failed"); }),
                 std::runtime_error);
    EXPECT_EQ(thread_cmyk_transform(), b);

    // The slot releases its reference when replaced.
    set_thread_cmyk_transform(make(0.125f));
    std::weak_ptr<const CmykTransforms> weak = thread_cmyk_transform();
    EXPECT_FALSE(weak.expired());
    set_thread_cmyk_transform(nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST_F(CmykSlot, NothingToInstallAndNothingInstalledLeavesTheSlotAlone) {
    const auto c = make(0.75f);
    // With no slot write there is no restore either: what the job installs stays.
    with_thread_cmyk_transform(nullptr, [&] { set_thread_cmyk_transform(c); });
    EXPECT_EQ(thread_cmyk_transform(), c);
}

TEST_F(CmykSlot, ReplacingTheSlotDuringAConversionPanics) {
    const auto reentrant = std::make_shared<Reentrant>();
    const auto t = std::make_shared<CmykTransforms>(CmykTransforms{reentrant, reentrant, 3});
    set_thread_cmyk_transform(t);
    EXPECT_THROW(cmyk_to_srgb({0, 0, 0, 0}), Panic);
    EXPECT_THROW(srgb_to_cmyk({0, 0, 0}), Panic);
    // The failed conversion released its borrow: the slot is intact and usable.
    EXPECT_EQ(thread_cmyk_transform(), t);
    set_thread_cmyk_transform(make(0.5f));
    EXPECT_EQ(cmyk_to_srgb({0, 0, 0, 0})[0], 0.5f);

    class InstallsDuringEval : public PixelTransform {
    public:
        void eval_pixel(std::span<const float>, std::span<float>) const override {
            with_thread_cmyk_transform(nullptr, [] {});
        }
    };
    const auto other = std::make_shared<InstallsDuringEval>();
    set_thread_cmyk_transform(std::make_shared<CmykTransforms>(CmykTransforms{other, other, 4}));
    EXPECT_THROW(cmyk_to_srgb({0, 0, 0, 0}), Panic);
}

TEST_F(CmykSlot, SlotsArePerThread) {
    set_thread_cmyk_transform(make(0.25f));
    CmykTransformsPtr on_other = make(0.5f);
    std::thread([&] { on_other = thread_cmyk_transform(); }).join();
    EXPECT_EQ(on_other, nullptr);
    EXPECT_EQ(tag_of(thread_cmyk_transform()), 0.25f);
}

TEST_F(CmykSlot, ParallelJobsInstallPerJobAndLeaveWorkersClean) {
    const auto t = make(0.375f);
    constexpr std::size_t kItems = 4096;
    auto run = [&](int threads) {
        std::vector<float> out(kItems, -1.0f);
        core::with_thread_count(threads, [&] {
            core::parallel_chunks(kItems, 64, [&](std::size_t, std::size_t b, std::size_t e) {
                with_thread_cmyk_transform(t, [&] {
                    for (std::size_t i = b; i < e; ++i) out[i] = cmyk_to_srgb({0, 0, 0, 0})[0];
                });
            });
        });
        return out;
    };
    const auto one = run(1);
    EXPECT_TRUE(std::all_of(one.begin(), one.end(), [](float v) { return v == 0.375f; }));
    EXPECT_EQ(run(8), one);

    std::atomic<int> dirty{0};
    core::parallel_for(kItems, [&](std::size_t) {
        if (thread_cmyk_transform()) ++dirty;
    });
    EXPECT_EQ(dirty.load(), 0);
}

// Counts builds; gives transforms for buffers starting with 'C', null otherwise.
std::atomic<int> g_builds{0};
CmykTransformsPtr counting_builder(std::span<const std::uint8_t> icc) {
    ++g_builds;
    if (icc.empty() || icc[0] != 'C') return nullptr;
    return make(0.5f, icc.size());
}

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
Bytes bytes(std::initializer_list<std::uint8_t> b) { return std::make_shared<const std::vector<std::uint8_t>>(b); }

TEST(CmykTransformsCache, KeysOnTheBufferNotItsContent) {
    g_builds = 0;
    CmykTransformsCache cache(&counting_builder);
    EXPECT_EQ(cache.get(nullptr), nullptr);
    EXPECT_EQ(g_builds, 0);

    const Bytes a = bytes({'C', 1, 2});
    const Bytes a_copy = bytes({'C', 1, 2});
    const auto first = cache.get(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.get(a), first);  // same buffer: same shared transforms, no rebuild
    EXPECT_EQ(g_builds, 1);
    const auto second = cache.get(a_copy);  // equal bytes in another buffer: own entry
    EXPECT_NE(second, first);
    EXPECT_EQ(g_builds, 2);

    // Failures are remembered as well.
    const Bytes junk = bytes({'x'});
    EXPECT_EQ(cache.get(junk), nullptr);
    EXPECT_EQ(cache.get(junk), nullptr);
    EXPECT_EQ(g_builds, 3);
    EXPECT_EQ(cache.live_entries(), 3u);
}

TEST(CmykTransformsCache, EntriesGoWithTheirBuffer) {
    g_builds = 0;
    CmykTransformsCache cache(&counting_builder);
    Bytes a = bytes({'C', 9});
    std::weak_ptr<const CmykTransforms> kept = cache.get(a);
    auto held = kept.lock();  // a thread slot may keep using them
    a.reset();
    EXPECT_EQ(cache.live_entries(), 0u);
    const Bytes b = bytes({'C', 9});
    EXPECT_NE(cache.get(b), held);
    EXPECT_EQ(g_builds, 2);
    EXPECT_EQ(tag_of(held), 0.5f);
}

TEST(CmykTransformsCache, ProcessWideCacheRejectsBytesThatAreNoProfile) {
    EXPECT_EQ(cmyk_transforms_for_profile(nullptr), nullptr);
    const Bytes junk = bytes({1, 2, 3, 4});
    EXPECT_EQ(cmyk_transforms_for_profile(junk), nullptr);
    EXPECT_EQ(cmyk_transforms_for_profile(junk), nullptr);
}

}  // namespace
}  // namespace lf::color
