#include "codecs/decode.h"

#include "codecs/exif_orientation.h"
#include "codecs/exr_codec.h"
#include "codecs/heif_codec.h"
#include "codecs/image_backend.h"
#include "codecs/jpeg_codec.h"
#include "codecs/orientation_metadata.h"
#include "codecs/png_codec.h"
#include "codecs/pnm.h"
#include "codecs/tiff_codec.h"
#include "codecs/try.h"
#include "codecs/webp_codec.h"

namespace lf::codecs {

CodecResult<ImageBuf> finish_decoded_image(ImageBuf image, std::uint16_t orientation, const DecodeLimits& limits) {
    LF_CHECK(check_decode_limits_for_layout(limits, image.width, image.height, image.model, image.sample));
    if (limits.keep_orientation) return image;
    if (orientation >= 5 && orientation <= 8)
        LF_CHECK(check_decode_limits_for_layout(limits, image.height, image.width, image.model, image.sample));
    return apply_exif_orientation(std::move(image), orientation);
}

CodecResult<ImageBuf> decode_image(ImageFormat format, std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    CodecResult<ImageBuf> img = std::unexpected(CodecError::unrecognized());
    using F = ImageFormat;
    switch (format) {
        case F::Png: img = decode_png(bytes, limits); break;
        case F::Jpeg: img = decode_jpeg(bytes, limits); break;
        case F::Tiff: img = decode_tiff(bytes, std::nullopt, limits); break;
        case F::WebP: img = decode_webp(bytes, limits); break;
        case F::Gif: case F::Bmp: case F::Tga: case F::Ico: case F::Qoi: case F::Hdr:
            img = decode_with_image_backend(format, bytes, limits);
            break;
        case F::Pnm: img = decode_pnm(bytes, limits); break;
        case F::OpenExr: img = decode_exr(bytes, limits); break;
        case F::Avif: return std::unexpected(CodecError::unsupported(F::Avif, "decoding is not available for this format"));
        case F::Heic: img = decode_heif(bytes, limits); break;
    }
    if (!img) return img;
    std::uint16_t orientation = 1;
    if (format == F::Tiff) {
        orientation = tiff_orientation(bytes, std::nullopt);
    } else if (format == F::Heic) {
        if (!limits.keep_orientation) {
            auto& md = img->metadata;
            if (md.exif)
                if (auto r = reset_exif_orientation(*md.exif)) md.exif = std::move(*r);
            if (md.xmp)
                if (auto r = reset_xmp_orientation(*md.xmp)) md.xmp = std::move(*r);
        }
    } else if (img->metadata.exif) {
        orientation = read_exif_orientation(*img->metadata.exif);
    }
    return finish_decoded_image(std::move(*img), orientation, limits);
}

CodecResult<ImageBuf> decode_image_sniffed(std::span<const std::uint8_t> bytes) {
    const auto format = sniff(bytes);
    if (!format) return std::unexpected(CodecError::unrecognized());
    return decode_image(*format, bytes, DecodeLimits{});
}

CodecResult<Ifd> check_tiff_header(std::span<const std::uint8_t> bytes) {
    auto s = parse_tiff_header(bytes);
    if (!s) return std::unexpected(CodecError::malformed(ImageFormat::Tiff, "not a TIFF or BigTIFF header"));
    auto d = read_ifd(*s, s->first_ifd);
    if (!d) return std::unexpected(CodecError::malformed(ImageFormat::Tiff, "the first image directory is missing or cut off"));
    return *d;
}

}  // namespace lf::codecs
