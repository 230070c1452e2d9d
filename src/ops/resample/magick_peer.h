#pragma once
// Test helper: ImageMagick's own sample images and its resizer, as float RGB.

#include <cstddef>
#include <string>
#include <vector>

#include <magick/MagickCore.h>

namespace lf::ops::testing_peer {

struct RgbImage {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<float> rgb;  // width * height * 3
};

inline void magick_start() {
    static const bool started = [] {
        MagickCoreGenesis(nullptr, MagickFalse);
        return true;
    }();
    (void)started;
}

inline RgbImage magick_export(const Image* image) {
    RgbImage out{image->columns, image->rows, std::vector<float>(image->columns * image->rows * 3)};
    ExceptionInfo* e = AcquireExceptionInfo();
    ExportImagePixels(image, 0, 0, image->columns, image->rows, "RGB", FloatPixel, out.rgb.data(), e);
    DestroyExceptionInfo(e);
    return out;
}

// A built-in image such as "rose:" (a 70 x 46 photograph).
inline RgbImage magick_builtin(const std::string& name) {
    magick_start();
    ImageInfo* info = AcquireImageInfo();
    CopyMagickString(info->filename, name.c_str(), MaxTextExtent);
    ExceptionInfo* e = AcquireExceptionInfo();
    Image* image = ReadImage(info, e);
    RgbImage out;
    if (image) {
        out = magick_export(image);
        DestroyImage(image);
    }
    DestroyExceptionInfo(e);
    DestroyImageInfo(info);
    return out;
}

// ResizeImage with `filter` (CatromFilter, LanczosFilter, ...).
inline RgbImage magick_resize(const RgbImage& src, std::size_t width, std::size_t height, FilterTypes filter) {
    magick_start();
    ExceptionInfo* e = AcquireExceptionInfo();
    Image* image = ConstituteImage(src.width, src.height, "RGB", FloatPixel, src.rgb.data(), e);
    RgbImage out;
    if (image) {
        Image* resized = ResizeImage(image, width, height, filter, 1.0, e);
        if (resized) {
            out = magick_export(resized);
            DestroyImage(resized);
        }
        DestroyImage(image);
    }
    DestroyExceptionInfo(e);
    return out;
}

}  // namespace lf::ops::testing_peer
