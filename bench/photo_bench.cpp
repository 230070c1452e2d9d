// Photographic kernels on one 4096 x 4096 RGBA f32 photo-like image, beside
// the peers that do the same arithmetic, in the same binary on the same
// cores: Gaussian Blur (OpenCV GaussianBlur, vips_gaussblur), the surface
// resizer at 25 % and 200 % (vips_resize, MagickCore ResizeImage) and Unsharp
// Mask (vips_sharpen, MagickCore UnsharpMaskImage). Each run produces the
// whole output in memory. Times are wall-clock per run.

#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "ops/blur/blur_filters.h"
#include "ops/blur/shaped_blur.h"
#include "ops/filter/float_image.h"
#include "ops/resample/resample_surface.h"
#include "ops/sharpen/sharpen.h"
#include "raster/surface.h"

#ifdef LF_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif
#ifdef LF_HAVE_VIPS
#include <vips/vips.h>
#endif
#ifdef LF_HAVE_MAGICK
#include <magick/MagickCore.h>
#endif

namespace {

using lf::geom::Rect;
using lf::ops::FloatImage;

constexpr int kSide = 4096;

// Smooth gradients, edges and fine noise: a stand-in for a photograph.
const FloatImage& photo() {
    static const FloatImage img = [] {
        FloatImage f{std::vector<float>(std::size_t(kSide) * kSide * 4), {0, 0, kSide, kSide}, 4};
        std::uint32_t s = 12345;
        std::size_t i = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                for (int c = 0; c < 4; ++c, ++i) {
                    s ^= s << 13;
                    s ^= s >> 17;
                    s ^= s << 5;
                    float v = 0.5f + 0.3f * std::sin(0.003f * x * (c + 1) + 0.002f * y) +
                              0.05f * (float(s & 0xffff) / 65535.0f - 0.5f);
                    if (((x / 300) + (y / 200)) % 4 == 0) v *= 0.6f;
                    f.data[i] = c == 3 ? 1.0f : v;
                }
            }
        }
        return f;
    }();
    return img;
}

const lf::raster::Surface& photo_surface() {
    static const lf::raster::Surface s = [] {
        lf::raster::Surface out(lf::color::kRgbaF32);
        out.write_f32(photo().rect, photo().data);
        return out;
    }();
    return s;
}

void BM_GaussianBlur(benchmark::State& state) {
    const float sigma = float(state.range(0));
    const auto& img = photo();
    for (auto _ : state) {
        auto out = lf::ops::gaussian_blur(img, img.rect, false, sigma);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GaussianBlur)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Resample(benchmark::State& state) {
    const double scale = double(state.range(0)) / 100.0;
    const auto method = lf::ops::ResampleMethod(state.range(1));
    for (auto _ : state) {
        auto out = lf::ops::resample_surface(photo_surface(), scale, scale, method);
        benchmark::DoNotOptimize(out.tiles.size());
    }
}
BENCHMARK(BM_Resample)
    ->Args({25, 2})->Args({25, 3})->Args({200, 2})->Args({200, 3})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UnsharpMask(benchmark::State& state) {
    const float radius = float(state.range(0));
    const auto& img = photo();
    for (auto _ : state) {
        auto out = lf::ops::unsharp_mask(img, img.rect, false, 100.0f, radius, 0.0f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_UnsharpMask)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Shape Blur (circle) and Lens Blur (hexagon) with the process's peak
// resident memory afterwards; run each alone (--benchmark_filter) so the peak
// is its own.
double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_ShapeBlur(benchmark::State& state) {
    const auto& img = photo();
    for (auto _ : state) {
        auto out = lf::ops::shape_blur(img, img.rect, false, float(state.range(0)), 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_ShapeBlur)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_LensBlur(benchmark::State& state) {
    const auto& img = photo();
    lf::ops::LensBlurParams p;
    p.radius = float(state.range(0));  // held to the filter's 100
    for (auto _ : state) {
        auto out = lf::ops::lens_blur(img, img.rect, lf::color::ColorMode::Rgb, false, p);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_LensBlur)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

#ifdef LF_HAVE_OPENCV
cv::Mat photo_mat() {
    cv::Mat m(kSide, kSide, CV_32FC4, const_cast<float*>(photo().data.data()));
    return m;
}

void BM_OpenCvGaussianBlur(benchmark::State& state) {
    const double sigma = double(state.range(0));
    const cv::Mat src = photo_mat();
    for (auto _ : state) {
        cv::Mat out;
        cv::GaussianBlur(src, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCvGaussianBlur)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

#ifdef LF_HAVE_VIPS
VipsImage* photo_vips() {
    static const bool started = VIPS_INIT("photo_bench") == 0;
    if (!started) return nullptr;
    vips_cache_set_max(0);
    const auto& d = photo().data;
    return vips_image_new_from_memory(d.data(), d.size() * sizeof(float), kSide, kSide, 4, VIPS_FORMAT_FLOAT);
}

template <class Op>
void run_vips(benchmark::State& state, Op op) {
    VipsImage* in = photo_vips();
    if (!in) {
        state.SkipWithError("libvips did not start");
        return;
    }
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (op(in, &out)) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        std::size_t size = 0;
        void* mem = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
        g_object_unref(out);
    }
    g_object_unref(in);
}

void BM_VipsGaussBlur(benchmark::State& state) {
    const double sigma = double(state.range(0));
    run_vips(state, [sigma](VipsImage* in, VipsImage** out) {
        return vips_gaussblur(in, out, sigma, "precision", VIPS_PRECISION_FLOAT, nullptr);
    });
}
BENCHMARK(BM_VipsGaussBlur)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_VipsResize(benchmark::State& state) {
    const double scale = double(state.range(0)) / 100.0;
    const VipsKernel kernel = state.range(1) == 2 ? VIPS_KERNEL_CUBIC : VIPS_KERNEL_LANCZOS3;
    run_vips(state, [scale, kernel](VipsImage* in, VipsImage** out) {
        return vips_resize(in, out, scale, "kernel", kernel, nullptr);
    });
}
BENCHMARK(BM_VipsResize)
    ->Args({25, 2})->Args({25, 3})->Args({200, 2})->Args({200, 3})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_VipsSharpen(benchmark::State& state) {
    const double sigma = double(state.range(0));
    // vips_sharpen works through LabS: tag the float image as scRGB so it
    // knows the route there and back.
    run_vips(state, [sigma](VipsImage* in, VipsImage** out) {
        VipsImage* tagged = nullptr;
        if (vips_copy(in, &tagged, "interpretation", VIPS_INTERPRETATION_scRGB, nullptr)) return -1;
        const int rc = vips_sharpen(tagged, out, "sigma", sigma, nullptr);
        g_object_unref(tagged);
        return rc;
    });
}
BENCHMARK(BM_VipsSharpen)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

#ifdef LF_HAVE_MAGICK
Image* photo_magick() {
    static const bool started = [] {
        MagickCoreGenesis(nullptr, MagickFalse);
        return true;
    }();
    (void)started;
    ExceptionInfo* e = AcquireExceptionInfo();
    Image* img = ConstituteImage(kSide, kSide, "RGBA", FloatPixel, photo().data.data(), e);
    DestroyExceptionInfo(e);
    return img;
}

void BM_MagickResize(benchmark::State& state) {
    const double scale = double(state.range(0)) / 100.0;
    const FilterTypes filter = state.range(1) == 2 ? CatromFilter : LanczosFilter;
    Image* in = photo_magick();
    const std::size_t side = std::size_t(std::lround(kSide * scale));
    std::vector<float> out_px(side * side * 4);
    for (auto _ : state) {
        ExceptionInfo* e = AcquireExceptionInfo();
        Image* out = ResizeImage(in, side, side, filter, 1.0, e);
        ExportImagePixels(out, 0, 0, side, side, "RGBA", FloatPixel, out_px.data(), e);
        DestroyImage(out);
        DestroyExceptionInfo(e);
    }
    DestroyImage(in);
}
BENCHMARK(BM_MagickResize)
    ->Args({25, 2})->Args({25, 3})->Args({200, 2})->Args({200, 3})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MagickUnsharpMask(benchmark::State& state) {
    const double sigma = double(state.range(0));
    Image* in = photo_magick();
    std::vector<float> out_px(std::size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        ExceptionInfo* e = AcquireExceptionInfo();
        Image* out = UnsharpMaskImage(in, 0.0, sigma, 1.0, 0.0, e);
        ExportImagePixels(out, 0, 0, kSide, kSide, "RGBA", FloatPixel, out_px.data(), e);
        DestroyImage(out);
        DestroyExceptionInfo(e);
    }
    DestroyImage(in);
}
BENCHMARK(BM_MagickUnsharpMask)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

}  // namespace
