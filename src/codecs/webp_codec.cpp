#include "codecs/webp_codec.h"

#include <cstring>
#include <fmt/format.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include "codecs/jpeg_metadata.h"
#include "codecs/orientation_metadata.h"
#include "codecs/pixel_layout.h"
#include "codecs/try.h"

namespace lf::codecs {

namespace {

constexpr ImageFormat kWebP = ImageFormat::WebP;

std::unexpected<CodecError> failed(std::string text) {
    return std::unexpected(CodecError::encode_failed(kWebP, std::move(text)));
}

const char* vp8_status_text(VP8StatusCode s) {
    switch (s) {
        case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
        case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
        case VP8_STATUS_SUSPENDED: return "suspended";
        case VP8_STATUS_USER_ABORT: return "user abort";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
        default: return "decoding failed";
    }
}

const char* encoder_error_text(WebPEncodingError e) {
    switch (e) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY: return "out of memory";
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "bitstream out of memory";
        case VP8_ENC_ERROR_NULL_PARAMETER: return "null parameter";
        case VP8_ENC_ERROR_INVALID_CONFIGURATION: return "invalid configuration";
        case VP8_ENC_ERROR_BAD_DIMENSION: return "invalid image dimensions";
        case VP8_ENC_ERROR_PARTITION0_OVERFLOW: return "partition 0 overflow";
        case VP8_ENC_ERROR_PARTITION_OVERFLOW: return "partition overflow";
        case VP8_ENC_ERROR_BAD_WRITE: return "bad write";
        case VP8_ENC_ERROR_FILE_TOO_BIG: return "file too big";
        case VP8_ENC_ERROR_USER_ABORT: return "user abort";
        default: return "encoding failed";
    }
}

}  // namespace

CodecResult<void> write_riff_chunk(Bytes& out, std::uint32_t code, std::span<const std::uint8_t> payload) {
    if (payload.size() > 0xFFFFFFFFull) return std::unexpected(CodecError::encode_failed(kWebP, "chunk too large"));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(code >> (8 * i)));
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    if (n & 1) out.push_back(0);
    return {};
}

CodecResult<std::vector<RiffChunk>> parse_webp_chunks(std::span<const std::uint8_t> d) {
    if (d.size() <= 11 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WEBP", 4) != 0)
        return failed("encoder produced no WebP container");
    std::vector<RiffChunk> chunks;
    std::size_t p = 12;
    while (d.size() - p >= 8) {
        const std::uint32_t n = d[p + 4] | (d[p + 5] << 8) | (d[p + 6] << 16) | (std::uint32_t{d[p + 7]} << 24);
        if (d.size() - p - 8 < n) return failed("truncated WebP chunk");
        chunks.push_back({std::string_view(reinterpret_cast<const char*>(d.data() + p), 4), d.subspan(p + 8, n)});
        p += 8 + std::size_t{n} + (n & 1);
        if (p > d.size()) break;
    }
    return chunks;
}

int webp_kind(std::span<const std::uint8_t> data) {
    auto chunks = parse_webp_chunks(data);
    if (!chunks) return 2;
    int kind = 2;
    for (const auto& c : *chunks) {
        if (c.code == "ANIM") return 2;
        if (kind == 2 && c.code == "VP8 ") kind = 0;
        if (kind == 2 && c.code == "VP8L") kind = 1;
    }
    return kind;
}

CodecResult<ImageBuf> decode_webp(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    WebPBitstreamFeatures f;
    const VP8StatusCode st = WebPGetFeatures(bytes.data(), bytes.size(), &f);
    if (st != VP8_STATUS_OK) return std::unexpected(CodecError::malformed(kWebP, vp8_status_text(st)));
    const bool alpha = f.has_alpha != 0;
    const unsigned ch = alpha ? 4 : 3;
    if (f.width <= 0 || f.height <= 0)
        return std::unexpected(CodecError::invalid(fmt::format("zero-sized image {}x{}", f.width, f.height)));
    WebPData data{bytes.data(), bytes.size()};
    std::uint32_t frames = 1;
    std::uint32_t canvas_w = static_cast<std::uint32_t>(f.width), canvas_h = static_cast<std::uint32_t>(f.height);
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux) {
        frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
        canvas_w = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
        canvas_h = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    }
    struct DemuxGuard { WebPDemuxer* d; ~DemuxGuard() { WebPDemuxDelete(d); } } dg{demux};
    LF_CHECK(check_decode_limits(limits, canvas_w, canvas_h, ch));
    const std::uint64_t size = std::uint64_t{canvas_w} * canvas_h * ch;
    Bytes px(size, 0);
    if (f.has_animation) {
        WebPAnimDecoderOptions opt;
        WebPAnimDecoderOptionsInit(&opt);
        opt.color_mode = MODE_RGBA;
        WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &opt);
        if (!dec) return std::unexpected(CodecError::malformed(kWebP, "cannot decode the animation"));
        uint8_t* buf = nullptr;
        int ts = 0;
        const bool ok = WebPAnimDecoderGetNext(dec, &buf, &ts) != 0;
        if (ok) {
            // The canvas decoder always gives RGBA; keep alpha only when the file declares it.
            const std::size_t n = std::size_t{canvas_w} * canvas_h;
            for (std::size_t i = 0; i < n; ++i) std::memcpy(px.data() + i * ch, buf + i * 4, ch);
        }
        WebPAnimDecoderDelete(dec);
        if (!ok) return std::unexpected(CodecError::malformed(kWebP, "cannot decode the first frame"));
    } else {
        const int stride = static_cast<int>(canvas_w * ch);
        const uint8_t* r = alpha ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), px.data(), px.size(), stride)
                                 : WebPDecodeRGBInto(bytes.data(), bytes.size(), px.data(), px.size(), stride);
        if (!r) return std::unexpected(CodecError::malformed(kWebP, "bitstream error"));
    }
    auto img = ImageBuf::from_pixels(canvas_w, canvas_h, alpha ? ColorModel::Rgba : ColorModel::Rgb, SampleFormat::U8,
                                     std::move(px));
    if (!img) return img;
    if (demux) {
        WebPChunkIterator it;
        auto chunk = [&](const char* code) -> std::optional<Bytes> {
            std::optional<Bytes> out;
            if (WebPDemuxGetChunk(demux, code, 1, &it)) {
                if (it.chunk.size <= limits.max_alloc) out = Bytes(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
                WebPDemuxReleaseChunkIterator(&it);
            }
            return out;
        };
        img->icc_profile = chunk("ICCP");
        img->metadata.exif = chunk("EXIF");
        if (auto xmp = chunk("XMP "); xmp && is_valid_utf8(*xmp)) img->metadata.xmp = std::move(xmp);
    }
    if (f.has_animation && frames >= 2) img->notes.push_back(DecodeNote::first_frame_only(frames));
    return img;
}

namespace {

int write_to_vector(const uint8_t* data, size_t size, const WebPPicture* pic) {
    auto* out = static_cast<Bytes*>(pic->custom_ptr);
    out->insert(out->end(), data, data + size);
    return 1;
}

CodecResult<Bytes> run_encoder(const ImageBuf& img, bool lossless, int quality) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) return failed("cannot set up the encoder");
    config.lossless = lossless ? 1 : 0;
    config.quality = static_cast<float>(std::min(quality, 100));
    config.method = 4;
    config.exact = lossless ? 1 : 0;
    WebPPicture pic;
    if (!WebPPictureInit(&pic)) return failed("cannot set up the encoder");
    pic.use_argb = lossless ? 1 : 0;
    pic.width = static_cast<int>(img.width);
    pic.height = static_cast<int>(img.height);
    Bytes out;
    pic.writer = write_to_vector;
    pic.custom_ptr = &out;
    const bool alpha = img.model == ColorModel::Rgba;
    const int stride = static_cast<int>(img.width * (alpha ? 4 : 3));
    const int imported = alpha ? WebPPictureImportRGBA(&pic, img.pixels.data(), stride)
                               : WebPPictureImportRGB(&pic, img.pixels.data(), stride);
    if (!imported) {
        const char* t = encoder_error_text(pic.error_code);
        WebPPictureFree(&pic);
        return failed(t);
    }
    const int ok = WebPEncode(&config, &pic);
    const WebPEncodingError e = pic.error_code;
    WebPPictureFree(&pic);
    if (!ok) return failed(encoder_error_text(e));
    return out;
}

}  // namespace

CodecResult<Bytes> encode_webp(const ImageBuf& source, ColorModel model, SampleFormat sample,
                               const EncodeOptions& options) {
    const bool lossless = options.webp_lossless;
    if (lossless && model != ColorModel::Rgb && model != ColorModel::Rgba && model != ColorModel::Gray &&
        model != ColorModel::GrayA)
        return failed(fmt::format("unsupported layout {}", model_name(model)));
    if (lossless && (source.width < 1 || source.height < 1 || source.width > 16384 || source.height > 16384))
        return failed("invalid image dimensions");
    ColorModel m = model;
    if (m == ColorModel::Gray) m = ColorModel::Rgb;
    if (m == ColorModel::GrayA) m = ColorModel::Rgba;
    if (!lossless) m = ColorModel::Rgba;
    (void)sample;
    const bool convert = source.model != m || source.sample != SampleFormat::U8;
    const ImageBuf converted = convert ? convert_pixel_layout(source, m, SampleFormat::U8) : ImageBuf{};
    const ImageBuf& img = convert ? converted : source;
    LF_TRY(encoded, run_encoder(img, lossless, options.webp_quality));

    std::optional<Bytes> icc, exif, xmp;
    if (options.embed_icc_profile && img.icc_profile && !img.icc_profile->empty()) icc = *img.icc_profile;
    if (options.write_metadata && img.metadata.exif) exif = exif_reset_orientation(*img.metadata.exif);
    if (options.write_metadata && img.metadata.xmp) xmp = xmp_reset_orientation(*img.metadata.xmp);
    if (!icc && !exif && !xmp) return encoded;

    LF_TRY(chunks, parse_webp_chunks(encoded));
    const RiffChunk* image_chunk = nullptr;
    const RiffChunk* alph = nullptr;
    for (const auto& c : chunks) {
        if (!image_chunk && (c.code == "VP8 " || c.code == "VP8L")) image_chunk = &c;
        if (!alph && c.code == "ALPH") alph = &c;
    }
    if (!image_chunk) return failed("encoder produced no VP8 data");
    if (img.width < 1 || img.height < 1 || img.width > 16777216 || img.height > 16777216)
        return failed("image too large for WebP");
    std::uint8_t flags = 0;
    if (icc) flags |= 0x20;
    const bool vp8l_alpha = image_chunk->code == "VP8L" && image_chunk->payload.size() >= 5 &&
                            (image_chunk->payload[4] & 0x10) != 0;
    if (alph || vp8l_alpha) flags |= 0x10;
    if (exif) flags |= 0x08;
    if (xmp) flags |= 0x04;
    Bytes vp8x{flags, 0, 0, 0};
    for (std::uint32_t v : {img.width - 1, img.height - 1})
        for (int i = 0; i < 3; ++i) vp8x.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    Bytes body{'W', 'E', 'B', 'P'};
    LF_CHECK(write_riff_chunk(body, fourcc("VP8X"), vp8x));
    if (icc) LF_CHECK(write_riff_chunk(body, fourcc("ICCP"), *icc));
    if (alph) LF_CHECK(write_riff_chunk(body, fourcc("ALPH"), alph->payload));
    std::uint32_t image_code = 0;
    std::memcpy(&image_code, image_chunk->code.data(), 4);
    LF_CHECK(write_riff_chunk(body, image_code, image_chunk->payload));
    if (exif) LF_CHECK(write_riff_chunk(body, fourcc("EXIF"), *exif));
    if (xmp) LF_CHECK(write_riff_chunk(body, fourcc("XMP "), *xmp));
    if (body.size() > 0xFFFFFFFFull) return failed("file too large");
    Bytes file{'R', 'I', 'F', 'F'};
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace lf::codecs
