#pragma once
// The writers' settings for one export.

#include <cstdint>

namespace lf::codecs {

enum class PngCompression : std::uint8_t { Stored = 0, Fast, Balanced, Best };

struct EncodeOptions {
    bool jpeg_subsampling = true;   // 4:2:0 chroma for RGB JPEG
    bool png_interlaced = false;    // Adam7
    bool webp_lossless = true;
    bool bigtiff = false;
    bool embed_icc_profile = true;  // embed the image's ICC profile
    bool write_metadata = true;     // EXIF, XMP, resolution and text
    PngCompression png_compression = PngCompression::Balanced;
    std::uint8_t tiff_compression = 2;  // 0 none, 1 LZW, 2 Deflate, 3 PackBits
    std::uint8_t exr_compression = 3;   // OpenEXR compression code (3 = ZIP)
    std::uint8_t jpeg_quality = 90;
    std::uint8_t webp_quality = 90;
};

}  // namespace lf::codecs
