#pragma once
// What each format can hold, which layout its writer receives, and what an
// export of a given image will lose.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codecs/encode_options.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

struct FormatCapabilities {
    std::vector<SampleFormat> samples;  // first is the fallback
    std::vector<ColorModel> models;     // first is the fallback
    bool can_decode = true;
    bool can_encode = true;
    bool alpha = false, icc = false, exif = false, xmp = false, resolution = false, text = false,
         animation = false, lossy = false;
};

FormatCapabilities format_capabilities(ImageFormat format);
// Largest width and height the format's writer takes, when it has one.
std::optional<std::uint32_t> format_max_side(ImageFormat format);

struct EncodeNote {
    enum class Kind : std::uint8_t {
        NotWritable, DepthReduced, HdrClipped, AlphaDiscarded, AlphaBinary, CmykConverted, Grayscale, Palette256,
        Lossy, IccDropped, ExifDropped, XmpDropped, ResolutionDropped, TextDropped, BlockTooLarge, TooLarge
    };
    Kind kind = Kind::Lossy;
    ImageFormat format = ImageFormat::Png;
    SampleFormat from = SampleFormat::U8, to = SampleFormat::U8;
    ColorModel model = ColorModel::Rgb;
    std::string block;
    std::uint64_t length = 0;
    std::uint32_t max_width = 0, max_height = 0;

    static EncodeNote of(Kind k) { EncodeNote n; n.kind = k; return n; }
    std::string message() const;
    bool operator==(const EncodeNote&) const = default;
};

std::pair<SampleFormat, ColorModel> encode_target_layout(SampleFormat sample, ColorModel model, ImageFormat format);
// Every loss an export of the image to the format causes, in a fixed order.
std::vector<EncodeNote> export_notes(const ImageBuf& image, ImageFormat format, const EncodeOptions& options);
inline std::vector<EncodeNote> collect_encode_notes(const ImageBuf& image, ImageFormat format,
                                                    const EncodeOptions& options) {
    return export_notes(image, format, options);
}

}  // namespace lf::codecs
