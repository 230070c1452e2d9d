// Colour transforms on a 4096 x 4096 image, ours beside LittleCMS in the same
// binary: built-in sRGB -> Display P3 and sRGB -> coated CMYK (relative
// colorimetric, black-point compensation), RGBA8 and RGBA f32 (CMYK output
// without alpha).
//
// Ours runs on the whole pool and on one worker. LittleCMS runs with its
// default flags (its optimiser on) in one call - LittleCMS 2.14 has no threads
// of its own - and, for the all-cores comparison, split into the same 8192-pixel
// chunks on the same pool (cmsFLAGS_NOCACHE so that one transform is shared).

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <random>
#include <vector>

#include "cms/builtin.h"
#include "cms/lcms_peer.h"
#include "cms/transform.h"
#include "core/parallel.h"

namespace {

using namespace lf::cms;

constexpr std::size_t kSide = 4096;
constexpr std::size_t kPixels = kSide * kSide;

struct Images {
    std::vector<std::uint8_t> rgba8;
    std::vector<float> rgbaf;
    Images() : rgba8(kPixels * 4), rgbaf(kPixels * 4) {
        std::mt19937 rng(1);
        // A smooth gradient with noise, like photographs rather than random bytes.
        for (std::size_t y = 0; y < kSide; ++y) {
            for (std::size_t x = 0; x < kSide; ++x) {
                const std::size_t i = (y * kSide + x) * 4;
                const unsigned noise = rng() & 15;
                rgba8[i] = static_cast<std::uint8_t>((x * 255 / kSide + noise) & 255);
                rgba8[i + 1] = static_cast<std::uint8_t>((y * 255 / kSide + noise) & 255);
                rgba8[i + 2] = static_cast<std::uint8_t>(((x + y) * 127 / kSide + noise) & 255);
                rgba8[i + 3] = 255;
            }
        }
        for (std::size_t i = 0; i < rgba8.size(); ++i) rgbaf[i] = rgba8[i] / 255.0f;
    }
    static const Images& get() {
        static const Images im;
        return im;
    }
};

// The built-in profiles; LittleCMS reads the very same ICC bytes.
struct Setup {
    Profile srgb = *Profile::builtin("srgb");
    Profile p3 = *Profile::builtin("display-p3");
    Profile cmyk = *Profile::builtin("coated-cmyk");
    std::vector<std::uint8_t> srgb_bytes = *srgb.icc_bytes();
    std::vector<std::uint8_t> p3_bytes = *p3.icc_bytes();
    std::vector<std::uint8_t> cmyk_bytes = *cmyk.icc_bytes();
    static const Setup& get() {
        static const Setup s;
        return s;
    }
};

enum Target { kP3 = 0, kCmyk = 1 };

const ColorTransform& ours(Target t) {
    static const ColorTransform p3 = *ColorTransform::create(Setup::get().srgb, Setup::get().p3);
    static const ColorTransform cmyk = *ColorTransform::create(Setup::get().srgb, Setup::get().cmyk);
    return t == kP3 ? p3 : cmyk;
}

cmsHTRANSFORM lcms(Target t, bool f32) {
    const Setup& s = Setup::get();
    cmsHPROFILE a = peer::open(s.srgb_bytes);
    cmsHPROFILE b = peer::open(t == kP3 ? s.p3_bytes : s.cmyk_bytes);
    cmsUInt32Number in = f32 ? TYPE_RGBA_FLT : TYPE_RGBA_8;
    cmsUInt32Number out = t == kP3 ? (f32 ? TYPE_RGBA_FLT : TYPE_RGBA_8) : (f32 ? TYPE_CMYK_FLT : TYPE_CMYK_8);
    cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE | (t == kP3 ? cmsFLAGS_COPY_ALPHA : 0);
    cmsHTRANSFORM x = cmsCreateTransform(a, in, b, out, INTENT_RELATIVE_COLORIMETRIC, flags);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    return x;
}

std::size_t out_channels(Target) { return 4; }

void run_ours(benchmark::State& state, Target t, bool f32, int threads) {
    const Images& im = Images::get();
    const ColorTransform& x = ours(t);
    std::vector<std::uint8_t> out8;
    std::vector<float> outf;
    if (f32) outf.resize(kPixels * out_channels(t)); else out8.resize(kPixels * out_channels(t));
    auto body = [&] {
        for (auto _ : state) {
            if (f32) {
                x.apply(im.rgbaf, 4, outf, 4, t == kP3);
            } else {
                x.apply_bytes(im.rgba8, 4, out8, 4, t == kP3);
            }
            benchmark::ClobberMemory();
        }
    };
    if (threads > 0) {
        lf::core::with_thread_count(threads, body);
    } else {
        body();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPixels));
}

void run_lcms(benchmark::State& state, Target t, bool f32, bool pooled) {
    const Images& im = Images::get();
    cmsHTRANSFORM x = lcms(t, f32);
    const std::size_t oc = out_channels(t);
    std::vector<std::uint8_t> out8;
    std::vector<float> outf;
    if (f32) outf.resize(kPixels * oc); else out8.resize(kPixels * oc);
    for (auto _ : state) {
        auto chunk = [&](std::size_t, std::size_t b, std::size_t e) {
            const auto n = static_cast<cmsUInt32Number>(e - b);
            if (f32) {
                cmsDoTransform(x, im.rgbaf.data() + b * 4, outf.data() + b * oc, n);
            } else {
                cmsDoTransform(x, im.rgba8.data() + b * 4, out8.data() + b * oc, n);
            }
        };
        if (pooled) {
            lf::core::parallel_chunks(kPixels, 8192, chunk);
        } else {
            chunk(0, 0, kPixels);
        }
        benchmark::ClobberMemory();
    }
    cmsDeleteTransform(x);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPixels));
}

#define LF_CMS_BENCH(name, target, f32)                                                               \
    void BM_##name##_Ours_AllCores(benchmark::State& s) { run_ours(s, target, f32, 0); }            \
    void BM_##name##_Ours_OneThread(benchmark::State& s) { run_ours(s, target, f32, 1); }          \
    void BM_##name##_Lcms_OneCall(benchmark::State& s) { run_lcms(s, target, f32, false); }        \
    void BM_##name##_Lcms_AllCoresChunked(benchmark::State& s) { run_lcms(s, target, f32, true); } \
    BENCHMARK(BM_##name##_Ours_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();             \
    BENCHMARK(BM_##name##_Ours_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();            \
    BENCHMARK(BM_##name##_Lcms_OneCall)->Unit(benchmark::kMillisecond)->UseRealTime();              \
    BENCHMARK(BM_##name##_Lcms_AllCoresChunked)->Unit(benchmark::kMillisecond)->UseRealTime();

LF_CMS_BENCH(SrgbToP3_Rgba8, kP3, false)
LF_CMS_BENCH(SrgbToP3_RgbaF32, kP3, true)
LF_CMS_BENCH(SrgbToCmyk_Rgba8, kCmyk, false)
LF_CMS_BENCH(SrgbToCmyk_RgbaF32, kCmyk, true)

}  // namespace
