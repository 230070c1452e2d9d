#include "codecs/encode.h"

#include <fmt/format.h>

#include "codecs/exr_codec.h"
#include "codecs/export_notes.h"
#include "codecs/image_backend.h"
#include "codecs/jpeg_codec.h"
#include "codecs/pixel_layout.h"
#include "codecs/png_codec.h"
#include "codecs/pnm.h"
#include "codecs/tiff_codec.h"
#include "codecs/webp_codec.h"

namespace lf::codecs {

CodecResult<Bytes> encode_image(const ImageBuf& image, ImageFormat format, const EncodeOptions& options) {
    using F = ImageFormat;
    if (format == F::Avif || format == F::Heic)
        return std::unexpected(CodecError::unsupported(format, "encoding is not available in this build"));
    if (image.width == 0 || image.height == 0) return std::unexpected(CodecError::invalid("cannot encode an empty image"));
    if (auto max = format_max_side(format); max && (image.width > *max || image.height > *max))
        return std::unexpected(CodecError::encode_failed(format, fmt::format("dimensions exceed {}x{}", *max, *max)));
    if (image.pixels.size() != std::uint64_t{image.width} * image.height * pixel_bytes(image.model, image.sample))
        return std::unexpected(CodecError::invalid("buffer size mismatch"));
    const auto [sample, model] = encode_target_layout(image.sample, image.model, format);
    switch (format) {
        case F::Png: return encode_png(image, model, sample, options);
        case F::Jpeg: return encode_jpeg(image, model, sample, options);
        case F::Tiff: return encode_tiff(image, model, sample, options);
        case F::WebP: return encode_webp(image, model, sample, options);
        case F::Pnm: return encode_pnm(image, model, sample);
        case F::OpenExr: return encode_exr(image, model, sample, options.exr_compression);
        default: {
            if (image.model == model && image.sample == sample) return encode_with_image_backend(image, format);
            return encode_with_image_backend(convert_pixel_layout(image, model, sample), format);
        }
    }
}

}  // namespace lf::codecs
