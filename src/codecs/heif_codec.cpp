#include "codecs/heif_codec.h"

#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <libheif/heif.h>

#include "codecs/jpeg_metadata.h"
#include "codecs/try.h"

namespace lf::codecs {

namespace {

constexpr ImageFormat kHeic = ImageFormat::Heic;

CodecError heif_error_to_codec_error(const heif_error& e) {
    if (e.code == heif_error_Unsupported_feature || e.code == heif_error_Unsupported_filetype)
        return CodecError::unsupported(kHeic, e.message ? e.message : "unsupported");
    if (e.code == heif_error_Memory_allocation_error && e.subcode == heif_suberror_Security_limit_exceeded)
        return CodecError::limit(e.message ? e.message : "security limit exceeded");
    return CodecError::malformed(kHeic, e.message ? e.message : "decoding failed");
}

struct Guards {
    heif_context* ctx = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    ~Guards() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        if (ctx) heif_context_free(ctx);
    }
};

std::optional<Bytes> metadata_block(heif_image_handle* h, const char* type, const char* content_type) {
    const int n = heif_image_handle_get_number_of_metadata_blocks(h, type);
    if (n <= 0) return std::nullopt;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(n));
    heif_image_handle_get_list_of_metadata_block_IDs(h, type, ids.data(), n);
    for (heif_item_id id : ids) {
        if (content_type) {
            const char* ct = heif_image_handle_get_metadata_content_type(h, id);
            if (!ct || (std::strcmp(ct, "application/rdf+xml") != 0 && std::strcmp(ct, "application/xmp+xml") != 0))
                continue;
        }
        const std::size_t size = heif_image_handle_get_metadata_size(h, id);
        Bytes b(size);
        if (heif_image_handle_get_metadata(h, id, b.data()).code != heif_error_Ok) continue;
        return b;
    }
    return std::nullopt;
}

}  // namespace

CodecResult<ImageBuf> decode_heif(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    Guards g;
    g.ctx = heif_context_alloc();
    // libheif's own limit is a side length whose square bounds the pixel count.
    const double side = std::floor(std::sqrt(static_cast<double>(limits.max_pixels)));
    heif_context_set_maximum_image_size_limit(g.ctx, static_cast<int>(std::min(side, 2147483647.0)));
    heif_error e = heif_context_read_from_memory_without_copy(g.ctx, bytes.data(), bytes.size(), nullptr);
    if (e.code != heif_error_Ok) return std::unexpected(heif_error_to_codec_error(e));
    e = heif_context_get_primary_image_handle(g.ctx, &g.handle);
    if (e.code != heif_error_Ok) return std::unexpected(heif_error_to_codec_error(e));
    const int w = heif_image_handle_get_width(g.handle), h = heif_image_handle_get_height(g.handle);
    const bool alpha = heif_image_handle_has_alpha_channel(g.handle) != 0;
    const int bits = heif_image_handle_get_luma_bits_per_pixel(g.handle);
    const bool deep = bits >= 9;
    if (w < 0 || h < 0) return std::unexpected(CodecError::malformed(kHeic, "invalid image size"));
    const std::uint64_t pixel_bytes_ = (alpha ? 4 : 3) * (deep ? 2 : 1);
    LF_CHECK(check_decode_limits(limits, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), pixel_bytes_));
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    e = heif_decode_image(g.handle, &g.image, heif_colorspace_RGB, chroma, nullptr);
    if (e.code != heif_error_Ok) return std::unexpected(heif_error_to_codec_error(e));
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(g.image, heif_channel_interleaved, &stride);
    if (!plane) return std::unexpected(CodecError::malformed(kHeic, "no interleaved plane"));
    const int out_bits = heif_image_get_bits_per_pixel_range(g.image, heif_channel_interleaved);
    const std::size_t row = static_cast<std::size_t>(w) * pixel_bytes_;
    Bytes px(row * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) std::memcpy(px.data() + row * y, plane + static_cast<std::ptrdiff_t>(stride) * y, row);
    if (deep && out_bits > 0 && out_bits < 16) {
        // Scale n-bit samples to the full 16-bit range.
        const std::uint32_t max = (1u << out_bits) - 1;
        for (std::size_t i = 0; i + 1 < px.size(); i += 2) {
            std::uint16_t v;
            std::memcpy(&v, px.data() + i, 2);
            v = static_cast<std::uint16_t>((std::uint32_t{v} * 65535u + max / 2) / max);
            std::memcpy(px.data() + i, &v, 2);
        }
    }
    auto img = ImageBuf::from_pixels(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                     alpha ? ColorModel::Rgba : ColorModel::Rgb,
                                     deep ? SampleFormat::U16 : SampleFormat::U8, std::move(px));
    if (!img) return img;
    const std::size_t icc_size = heif_image_handle_get_raw_color_profile_size(g.handle);
    if (icc_size > 0) {
        Bytes icc(icc_size);
        if (heif_image_handle_get_raw_color_profile(g.handle, icc.data()).code == heif_error_Ok)
            img->icc_profile = std::move(icc);
    }
    if (auto exif = metadata_block(g.handle, "Exif", nullptr); exif && exif->size() > 4) {
        const std::uint32_t off = (std::uint32_t{(*exif)[0]} << 24) | ((*exif)[1] << 16) | ((*exif)[2] << 8) | (*exif)[3];
        if (std::uint64_t{off} + 4 < exif->size())
            img->metadata.exif = Bytes(exif->begin() + 4 + off, exif->end());
    }
    if (auto xmp = metadata_block(g.handle, "mime", "xmp"); xmp && !xmp->empty() && is_valid_utf8(*xmp))
        img->metadata.xmp = std::move(xmp);
    return img;
}

}  // namespace lf::codecs
