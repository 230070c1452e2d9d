#include "codecs/jpeg_codec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "codecs/jpeg_metadata.h"
#include "codecs/pixel_layout.h"
#include "codecs/try.h"

namespace lf::codecs {

namespace {

constexpr ImageFormat kJpeg = ImageFormat::Jpeg;

struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void on_error_exit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}
void on_output_message(j_common_ptr) {}

struct DecodeHeader {
    JDIMENSION width, height;
    J_COLOR_SPACE in_space;
    int components;
};

bool read_header(jpeg_decompress_struct* c, JpegErr& err, const std::uint8_t* data, std::size_t n,
                 DecodeHeader& h) {
    if (setjmp(err.jump)) return false;
    jpeg_create_decompress(c);
    jpeg_mem_src(c, data, static_cast<unsigned long>(n));
    if (jpeg_read_header(c, TRUE) != JPEG_HEADER_OK) {
        h.width = 0;
        return true;
    }
    h.width = c->image_width;
    h.height = c->image_height;
    h.in_space = c->jpeg_color_space;
    h.components = c->num_components;
    switch (c->jpeg_color_space) {
        case JCS_GRAYSCALE: c->out_color_space = JCS_GRAYSCALE; break;
        case JCS_YCCK: c->out_color_space = JCS_YCCK; break;
        case JCS_CMYK: c->out_color_space = JCS_CMYK; break;
        default: c->out_color_space = JCS_RGB; break;
    }
    return true;
}

bool read_pixels(jpeg_decompress_struct* c, JpegErr& err, std::uint8_t* out, std::size_t row) {
    if (setjmp(err.jump)) return false;
    jpeg_start_decompress(c);
    while (c->output_scanline < c->output_height) {
        JSAMPROW r = out + std::size_t{c->output_scanline} * row;
        if (jpeg_read_scanlines(c, &r, 1) != 1) break;
    }
    jpeg_finish_decompress(c);
    return true;
}

struct DecompressGuard {
    jpeg_decompress_struct* c;
    ~DecompressGuard() { jpeg_destroy_decompress(c); }
};

inline std::uint8_t clamp_round(float v) {
    const float r = std::round(v);
    return static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

}  // namespace

JpegCompleteness jpeg_completeness(std::span<const std::uint8_t> b) {
    std::size_t p = 2;
    bool scan_seen = false;
    const auto ended = [&] { return scan_seen ? JpegCompleteness::Truncated : JpegCompleteness::NoImageData; };
    for (;;) {
        if (p >= b.size()) return ended();
        if (b[p] != 0xFF) return JpegCompleteness::Complete;
        if (p + 1 >= b.size()) return ended();
        const std::uint8_t m = b[p + 1];
        if (m == 0xFF) { ++p; continue; }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) { p += 2; continue; }
        if (m == 0xD9) return JpegCompleteness::Complete;
        if (b.size() - p < 4) return ended();
        const std::size_t len = (std::size_t{b[p + 2]} << 8) | b[p + 3];
        const std::size_t seg_end = p + 2 + len;
        if (m == 0xDA) {
            if (seg_end > b.size()) return ended();
            std::size_t q = seg_end;
            for (;;) {
                if (q + 1 >= b.size()) {
                    if (q >= b.size() && seg_end == b.size()) return ended();
                    return JpegCompleteness::Truncated;
                }
                if (b[q] != 0xFF) {
                    const void* ff = std::memchr(b.data() + q, 0xFF, b.size() - q);
                    q = ff ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - b.data()) : b.size();
                    continue;
                }
                const std::uint8_t x = b[q + 1];
                if (x == 0x00 || (x >= 0xD0 && x <= 0xD7)) { q += 2; continue; }
                if (x == 0xFF) { ++q; continue; }
                break;
            }
            if (q > seg_end) scan_seen = true;
            p = q;
            continue;
        }
        p = seg_end;
    }
}

CodecResult<ImageBuf> decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() < 3) return std::unexpected(CodecError::malformed(kJpeg, "the file ends before any image data"));
    const auto completeness = jpeg_completeness(bytes);
    if (completeness == JpegCompleteness::NoImageData)
        return std::unexpected(CodecError::malformed(kJpeg, "the file ends before any image data"));
    const JpegMetadata meta = read_jpeg_metadata(bytes);
    if (meta.frame_seen) LF_CHECK(check_decode_limits(limits, meta.width, meta.height, meta.components ? meta.components : 1));

    jpeg_decompress_struct c{};
    JpegErr err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error_exit;
    err.mgr.output_message = on_output_message;
    DecodeHeader h{};
    DecompressGuard guard{&c};
    if (!read_header(&c, err, bytes.data(), bytes.size(), h)) return std::unexpected(CodecError::malformed(kJpeg, err.message));
    if (h.width == 0) return std::unexpected(CodecError::malformed(kJpeg, "no dimensions"));
    ColorModel model = ColorModel::Rgb;
    unsigned bpp = 3;
    if (h.in_space == JCS_GRAYSCALE) { model = ColorModel::Gray; bpp = 1; }
    else if (h.in_space == JCS_YCCK || h.in_space == JCS_CMYK) { model = ColorModel::Cmyk; bpp = 4; }
    LF_CHECK(check_decode_limits(limits, h.width, h.height, bpp));
    const std::size_t row = std::size_t{h.width} * bpp;
    Bytes px(row * h.height, 0);
    if (!read_pixels(&c, err, px.data(), row)) return std::unexpected(CodecError::malformed(kJpeg, err.message));
    if (h.in_space == JCS_YCCK) {
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
            const float y = px[i], cb = static_cast<float>(px[i + 1]) - 128.0f, cr = static_cast<float>(px[i + 2]) - 128.0f;
            const std::uint8_t k = px[i + 3];
            px[i] = clamp_round(y + 1.402f * cr);
            px[i + 1] = clamp_round(y - 0.344136f * cb - 0.714136f * cr);
            px[i + 2] = clamp_round(y + 1.772f * cb);
            px[i + 3] = static_cast<std::uint8_t>(255 - k);
        }
    } else if (h.in_space == JCS_CMYK) {
        for (auto& v : px) v = static_cast<std::uint8_t>(255 - v);
    }
    auto img = ImageBuf::from_pixels(h.width, h.height, model, SampleFormat::U8, std::move(px));
    if (!img) return img;
    img->icc_profile = meta.icc;
    img->metadata.exif = meta.exif;
    img->metadata.xmp = meta.xmp;
    img->metadata.resolution_dpi = meta.density;
    if (completeness == JpegCompleteness::Truncated) img->notes.push_back(DecodeNote::truncated(kJpeg));
    return img;
}

namespace {

struct EncodeSetup {
    bool progressive = false;
    bool optimize = false;
    JDIMENSION width, height;
    int components;
    J_COLOR_SPACE space;
    int quality;
    bool subsample;
    bool density;
    UINT16 dx, dy;
    const Bytes* exif;
    const Bytes* xmp;
    const Bytes* icc;
    const std::uint8_t* pixels;
};

bool compress(jpeg_compress_struct* c, JpegErr& err, const EncodeSetup& s, unsigned char** out, unsigned long* size) {
    if (setjmp(err.jump)) return false;
    jpeg_create_compress(c);
    jpeg_mem_dest(c, out, size);
    c->image_width = s.width;
    c->image_height = s.height;
    c->input_components = s.components;
    c->in_color_space = s.space;
    jpeg_set_defaults(c);
    jpeg_set_quality(c, s.quality, TRUE);
    if (s.space == JCS_RGB) {
        const int f = s.subsample ? 2 : 1;
        c->comp_info[0].h_samp_factor = f;
        c->comp_info[0].v_samp_factor = f;
        for (int i = 1; i < 3; ++i) c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
    } else {
        for (int i = 0; i < c->num_components; ++i) c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
    }
    if (s.density) {
        c->density_unit = 1;
        c->X_density = s.dx;
        c->Y_density = s.dy;
    }
    if (s.progressive) jpeg_simple_progression(c);
    c->optimize_coding = s.optimize || s.progressive ? TRUE : FALSE;
    jpeg_start_compress(c, TRUE);
    if (s.exif) jpeg_write_marker(c, JPEG_APP0 + 1, s.exif->data(), static_cast<unsigned>(s.exif->size()));
    if (s.xmp) jpeg_write_marker(c, JPEG_APP0 + 1, s.xmp->data(), static_cast<unsigned>(s.xmp->size()));
    if (s.icc) jpeg_write_icc_profile(c, s.icc->data(), static_cast<unsigned>(s.icc->size()));
    const std::size_t row = std::size_t{s.width} * static_cast<unsigned>(s.components);
    while (c->next_scanline < c->image_height) {
        JSAMPROW r = const_cast<JSAMPROW>(s.pixels + std::size_t{c->next_scanline} * row);
        jpeg_write_scanlines(c, &r, 1);
    }
    jpeg_finish_compress(c);
    return true;
}

// Runs one compression into memory; libjpeg's buffer is copied out and freed
// whether or not the run succeeded.
CodecResult<Bytes> run_compress(const EncodeSetup& s) {
    jpeg_compress_struct c{};
    JpegErr err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error_exit;
    err.mgr.output_message = on_output_message;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = compress(&c, err, s, &out, &size);
    jpeg_destroy_compress(&c);
    Bytes result;
    if (ok && out) result.assign(out, out + size);
    std::free(out);
    if (!ok) return std::unexpected(CodecError::encode_failed(kJpeg, err.message));
    return result;
}

}  // namespace

CodecResult<Bytes> encode_jpeg(const ImageBuf& source, ColorModel model, SampleFormat sample,
                               const EncodeOptions& options) {
    const bool convert = source.model != model || source.sample != sample;
    const ImageBuf converted = convert ? convert_pixel_layout(source, model, sample) : ImageBuf{};
    const ImageBuf& img = convert ? converted : source;
    if (img.width > 65535 || img.height > 65535)
        return std::unexpected(CodecError::encode_failed(kJpeg, "JPEG dimensions are limited to 65535"));
    EncodeSetup s{};
    switch (img.model) {
        case ColorModel::Gray: s.space = JCS_GRAYSCALE; s.components = 1; break;
        case ColorModel::Rgb: s.space = JCS_RGB; s.components = 3; break;
        case ColorModel::Cmyk: s.space = JCS_CMYK; s.components = 4; break;
        default:
            return std::unexpected(
                CodecError::encode_failed(kJpeg, fmt::format("unsupported layout {}", model_name(img.model))));
    }
    if (img.sample != SampleFormat::U8)
        return std::unexpected(CodecError::encode_failed(kJpeg, fmt::format("unsupported sample {}", sample_name(img.sample))));
    if (img.width > JPEG_MAX_DIMENSION || img.height > JPEG_MAX_DIMENSION)
        return std::unexpected(CodecError::encode_failed(kJpeg, fmt::format("Maximum supported image dimension is {} pixels", JPEG_MAX_DIMENSION)));
    s.width = img.width;
    s.height = img.height;
    s.quality = std::clamp<int>(options.jpeg_quality, 1, 100);
    s.subsample = options.jpeg_subsampling && img.model == ColorModel::Rgb;
    std::optional<Bytes> exif, xmp;
    if (options.write_metadata) {
        const auto& md = img.metadata;
        if (md.resolution_dpi && md.resolution_dpi->first >= 1.0f && md.resolution_dpi->second >= 1.0f) {
            s.density = true;
            s.dx = static_cast<UINT16>(std::min(65535.0f, std::round(md.resolution_dpi->first)));
            s.dy = static_cast<UINT16>(std::min(65535.0f, std::round(md.resolution_dpi->second)));
        }
        if (md.exif) exif = jpeg_exif_segment(*md.exif);
        if (md.xmp) xmp = jpeg_xmp_segment(*md.xmp);
    }
    s.exif = exif ? &*exif : nullptr;
    s.xmp = xmp ? &*xmp : nullptr;
    s.icc = options.embed_icc_profile && img.icc_profile && !img.icc_profile->empty() ? &*img.icc_profile : nullptr;
    // CMYK is stored inverted, as Adobe applications write it (the reader inverts back).
    Bytes inverted;
    s.pixels = img.pixels.data();
    if (img.model == ColorModel::Cmyk) {
        inverted = img.pixels;
        for (auto& v : inverted) v = static_cast<std::uint8_t>(255 - v);
        s.pixels = inverted.data();
    }
    return run_compress(s);
}

CodecResult<Bytes> encode_jpeg_rgb8(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgb,
                                    std::uint8_t quality, bool progressive, bool optimize_huffman,
                                    const std::optional<Bytes>& icc_profile, std::optional<float> dpi,
                                    const std::optional<Bytes>& xmp) {
    if (width > 65535 || height > 65535)
        return std::unexpected(CodecError::encode_failed(kJpeg, "JPEG dimensions are limited to 65535"));
    if (rgb.size() != std::uint64_t{width} * height * 3)
        return std::unexpected(CodecError::invalid("RGB data does not match the size"));
    if (width == 0 || height == 0)
        return std::unexpected(CodecError::encode_failed(kJpeg, fmt::format("Image dimensions must be non zero: {}x{}", width, height)));
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return std::unexpected(CodecError::encode_failed(kJpeg, fmt::format("Maximum supported image dimension is {} pixels", JPEG_MAX_DIMENSION)));
    EncodeSetup s{};
    s.width = width;
    s.height = height;
    s.space = JCS_RGB;
    s.components = 3;
    s.quality = std::clamp<int>(quality, 1, 100);
    s.subsample = s.quality < 90;
    s.progressive = progressive;
    s.optimize = optimize_huffman && s.quality >= 90;
    if (dpi && *dpi >= 1.0f) {
        s.density = true;
        s.dx = s.dy = static_cast<UINT16>(std::min(65535.0f, std::round(*dpi)));
    }
    std::optional<Bytes> xmp_payload;
    if (xmp) {
        Bytes p(kXmpJpegHeader.begin(), kXmpJpegHeader.end());
        p.insert(p.end(), xmp->begin(), xmp->end());
        if (p.size() > 65533)
            return std::unexpected(CodecError::encode_failed(
                kJpeg, fmt::format("App segment exceeds maximum allowed data length of 65533: {}", p.size())));
        xmp_payload = std::move(p);
    }
    if (icc_profile && (icc_profile->size() + 65518) / 65519 > 254)
        return std::unexpected(CodecError::encode_failed(
            kJpeg, fmt::format("ICC profile exceeds maximum allowed data length: {}", icc_profile->size())));
    s.xmp = xmp_payload ? &*xmp_payload : nullptr;
    s.icc = icc_profile && !icc_profile->empty() ? &*icc_profile : nullptr;
    s.pixels = rgb.data();
    return run_compress(s);
}

}  // namespace lf::codecs
