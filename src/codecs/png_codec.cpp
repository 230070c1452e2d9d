#include "codecs/png_codec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fmt/format.h>
#include <png.h>
#include <thread>
#include <zlib.h>

#include "codecs/jpeg_metadata.h"
#include "codecs/orientation_metadata.h"
#include "codecs/pixel_layout.h"
#include "codecs/try.h"

namespace lf::codecs {

namespace {

constexpr ImageFormat kPng = ImageFormat::Png;

// libpng reports errors through longjmp; every function that calls it keeps
// only trivially destructible locals, and C++ containers live in the caller.
struct PngErrorSink {
    std::jmp_buf jump;
    char message[256] = {};
};

void on_error(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", msg ? msg : "libpng error");
    std::longjmp(sink->jump, 1);
}
void on_warning(png_structp, png_const_charp) {}

struct MemReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void read_mem(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
    if (r->size - r->pos < n) png_error(png, "Read Error: file ends early");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Frames of an animated PNG: the acTL count, plus one when the still image is
// not part of the animation (no fcTL before the first IDAT).
std::uint64_t png_frame_count(std::span<const std::uint8_t> b) {
    std::size_t p = 8;
    std::optional<std::uint32_t> frames;
    bool fctl_before_idat = false;
    while (p + 8 <= b.size()) {
        const std::uint32_t len = be32(&b[p]);
        const std::uint8_t* type = &b[p + 4];
        if (std::memcmp(type, "IDAT", 4) == 0) break;
        if (std::memcmp(type, "acTL", 4) == 0 && len >= 8 && p + 12 <= b.size()) frames = be32(&b[p + 8]);
        if (std::memcmp(type, "fcTL", 4) == 0) fctl_before_idat = true;
        if (len > b.size()) break;
        p += std::size_t{len} + 12;
    }
    if (!frames) return 1;
    return std::uint64_t{*frames} + (fctl_before_idat ? 0 : 1);
}

struct PngHeader {
    png_uint_32 width, height;
    int bit_depth, color_type, channels;
};

// Stage 1: header and chunks up to the image data, with expansion set up.
bool read_header(png_structp png, png_infop info, PngErrorSink& sink, PngHeader& h) {
    if (setjmp(sink.jump)) return false;
    png_read_info(png, info);
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16) png_set_swap(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    h.width = png_get_image_width(png, info);
    h.height = png_get_image_height(png, info);
    h.bit_depth = png_get_bit_depth(png, info);
    h.color_type = png_get_color_type(png, info);
    h.channels = png_get_channels(png, info);
    return true;
}

bool read_pixels(png_structp png, PngErrorSink& sink, png_bytep* rows) {
    if (setjmp(sink.jump)) return false;
    png_read_image(png, rows);
    return true;
}

bool read_trailer(png_structp png, png_infop end, PngErrorSink& sink) {
    if (setjmp(sink.jump)) return false;
    png_read_end(png, end);
    return true;
}

void collect_text(png_structp png, png_infop info, std::vector<png_textp>& out) {
    png_textp text = nullptr;
    int n = 0;
    if (png_get_text(png, info, &text, &n) > 0)
        for (int i = 0; i < n; ++i) out.push_back(&text[i]);
}

struct PngDestroy {
    png_structp png;
    png_infop info;
    png_infop end;
    ~PngDestroy() { png_destroy_read_struct(&png, &info, &end); }
};

}  // namespace

CodecError map_png_decode_error(std::string_view msg) {
    if (msg.find("memory") != std::string_view::npos || msg.find("Out of Memory") != std::string_view::npos ||
        msg.find("chunk data is too large") != std::string_view::npos ||
        msg.find("exceeds user limit") != std::string_view::npos)
        return CodecError::limit("PNG decoder memory limit");
    return CodecError::malformed(kPng, std::string(msg));
}

CodecResult<ImageBuf> decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    PngErrorSink sink;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (!png) return std::unexpected(CodecError::limit("PNG decoder memory limit"));
    PngDestroy guard{png, png_create_info_struct(png), png_create_info_struct(png)};
    MemReader reader{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &reader, read_mem);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(std::min<std::uint64_t>(limits.max_alloc, SIZE_MAX)));
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
    png_set_benign_errors(png, 1);
    // The header alone first: the size check comes before any chunk is read.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return std::unexpected(CodecError::malformed(kPng, "not a PNG file or the header chunk is missing"));
    {
        const std::uint32_t w = be32(&bytes[16]), h = be32(&bytes[20]);
        LF_CHECK(check_decode_limits(limits, w, h, 8));
    }
    PngHeader h{};
    if (!read_header(png, guard.info, sink, h)) return std::unexpected(map_png_decode_error(sink.message));
    LF_CHECK(check_decode_limits(limits, h.width, h.height, 8));
    ColorModel model;
    switch (h.color_type) {
        case PNG_COLOR_TYPE_GRAY: model = ColorModel::Gray; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: model = ColorModel::GrayA; break;
        case PNG_COLOR_TYPE_RGB: model = ColorModel::Rgb; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: model = ColorModel::Rgba; break;
        default: return std::unexpected(CodecError::malformed(kPng, "palette was not expanded"));
    }
    SampleFormat sample;
    if (h.bit_depth == 8) sample = SampleFormat::U8;
    else if (h.bit_depth == 16) sample = SampleFormat::U16;
    else return std::unexpected(CodecError::malformed(kPng, fmt::format("unexpected output bit depth {}", h.bit_depth)));
    const std::uint64_t row = (std::uint64_t{h.width} * static_cast<unsigned>(h.channels) * static_cast<unsigned>(h.bit_depth) + 7) / 8;
    std::uint64_t total;
    if (__builtin_mul_overflow(row, std::uint64_t{h.height}, &total) || total > static_cast<std::uint64_t>(PTRDIFF_MAX))
        return std::unexpected(CodecError::malformed(kPng, "image too large"));
    Bytes pixels(total, 0);
    std::vector<png_bytep> rows(h.height);
    for (std::uint32_t y = 0; y < h.height; ++y) rows[y] = pixels.data() + y * row;
    if (!read_pixels(png, sink, rows.data())) return std::unexpected(map_png_decode_error(sink.message));
    read_trailer(png, guard.end, sink);  // chunks after the image data; errors there are ignored

    auto img = ImageBuf::from_pixels(h.width, h.height, model, sample, std::move(pixels));
    if (!img) return img;
    png_charp name;
    int compression;
    png_bytep profile;
    png_uint_32 profile_len;
    if (png_get_iCCP(png, guard.info, &name, &compression, &profile, &profile_len) && profile_len > 0)
        img->icc_profile = Bytes(profile, profile + profile_len);
    png_bytep exif = nullptr;
    png_uint_32 exif_len = 0;
    if ((png_get_eXIf_1(png, guard.info, &exif_len, &exif) || png_get_eXIf_1(png, guard.end, &exif_len, &exif)) && exif)
        img->metadata.exif = Bytes(exif, exif + exif_len);
    png_uint_32 rx, ry;
    int unit;
    if (png_get_pHYs(png, guard.info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER && rx && ry)
        img->metadata.resolution_dpi = std::pair{static_cast<float>(rx * 0.0254), static_cast<float>(ry * 0.0254)};
    std::vector<png_textp> texts;
    collect_text(png, guard.info, texts);
    collect_text(png, guard.end, texts);
    for (int pass = 0; pass < 3; ++pass) {
        for (png_textp t : texts) {
            const int c = t->compression;
            const int cls = c == PNG_TEXT_COMPRESSION_NONE ? 0 : c == PNG_TEXT_COMPRESSION_zTXt ? 1 : 2;
            if (cls != pass || !t->key) continue;
            const std::size_t len = cls == 2 ? t->itxt_length : t->text_length;
            std::string value(t->text ? t->text : "", t->text ? len : 0);
            if (cls == 2 && std::strcmp(t->key, "XML:com.adobe.xmp") == 0) {
                img->metadata.xmp = Bytes(value.begin(), value.end());
                continue;
            }
            img->metadata.text.emplace_back(t->key, std::move(value));
        }
    }
    const std::uint64_t frames = png_frame_count(bytes);
    if (frames >= 2)
        img->notes.push_back(DecodeNote::first_frame_only(
            frames <= 0xFFFFFFFFull ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(frames)) : std::nullopt));
    return img;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

struct MemWriter {
    Bytes* out;
};

void write_mem(png_structp png, png_bytep data, png_size_t n) {
    auto* w = static_cast<MemWriter*>(png_get_io_ptr(png));
    w->out->insert(w->out->end(), data, data + n);
}
void flush_mem(png_structp) {}

void append_be32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void append_chunk(Bytes& out, const char* type, const std::uint8_t* data, std::size_t n) {
    append_be32(out, static_cast<std::uint32_t>(n));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    if (n) out.insert(out.end(), data, data + n);
    const uLong crc = crc32_z(0, out.data() + at, n + 4);
    append_be32(out, static_cast<std::uint32_t>(crc));
}

void append_idat_chunks(Bytes& out, const Bytes& stream) {
    std::size_t p = 0;
    do {
        const std::size_t n = std::min(kPngIdatChunk, stream.size() - p);
        append_chunk(out, "IDAT", stream.data() + p, n);
        p += n;
    } while (p < stream.size());
}

inline std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    if (pb <= pc) return static_cast<std::uint8_t>(b);
    return static_cast<std::uint8_t>(c);
}

// Filters one row with the five standard filters and keeps the lowest
// sum of min(b, 256 - b); ties keep the earlier filter.
void filter_row(const std::uint8_t* row, const std::uint8_t* prev, std::size_t len, std::size_t bpp,
                std::uint8_t* out, std::uint8_t* scratch) {
    std::uint64_t best_score = ~0ull;
    for (int f = 0; f < 5; ++f) {
        std::uint8_t* d = scratch;
        std::uint64_t score = 0;
        for (std::size_t i = 0; i < len; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = prev ? prev[i] : 0;
            const int c = (prev && i >= bpp) ? prev[i - bpp] : 0;
            int pred = 0;
            switch (f) {
                case 0: pred = 0; break;
                case 1: pred = a; break;
                case 2: pred = b; break;
                case 3: pred = (a + b) / 2; break;
                default: pred = paeth(a, b, c); break;
            }
            const std::uint8_t v = static_cast<std::uint8_t>(row[i] - pred);
            d[i] = v;
            score += std::min<unsigned>(v, 256u - v);
        }
        if (score < best_score) {
            best_score = score;
            out[0] = static_cast<std::uint8_t>(f);
            std::memcpy(out + 1, d, len);
        }
    }
}

struct StripeResult {
    std::size_t index;
    Bytes deflated;
    uLong adler;
    std::size_t length;
};

}  // namespace

std::optional<Bytes> png_parallel_zlib(std::span<const std::uint8_t> pixels, std::size_t row_length,
                                       std::size_t bpp, std::uint32_t height, int level, unsigned threads) {
    constexpr unsigned kMaxThreads = 32;
    threads = std::clamp(threads, 1u, kMaxThreads);
    const std::size_t rows_per_stripe = std::max<std::size_t>(1, (height + kMaxThreads * 4 - 1) / (kMaxThreads * 4));
    const std::size_t stripes = (height + rows_per_stripe - 1) / rows_per_stripe;
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads, stripes));
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<StripeResult>> results(workers);
    std::vector<char> failed(workers, 0);
    auto work = [&](unsigned w) {
        Bytes filtered, scratch(row_length);
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= stripes) return;
            const std::size_t y0 = k * rows_per_stripe;
            const std::size_t y1 = std::min<std::size_t>(y0 + rows_per_stripe, height);
            filtered.resize((row_length + 1) * (y1 - y0));
            for (std::size_t y = y0; y < y1; ++y)
                filter_row(pixels.data() + y * row_length, y ? pixels.data() + (y - 1) * row_length : nullptr,
                           row_length, bpp, filtered.data() + (y - y0) * (row_length + 1), scratch.data());
            StripeResult r{k, {}, adler32_z(1, filtered.data(), filtered.size()), filtered.size()};
            const std::size_t n = filtered.size();
            r.deflated.resize(n + n / 8 + 1024);
            z_stream z{};
            bool ok = deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_FILTERED) == Z_OK;
            if (ok) {
                const bool last = y1 == height;
                z.next_in = filtered.data();
                z.avail_in = static_cast<uInt>(n);
                z.next_out = r.deflated.data();
                z.avail_out = static_cast<uInt>(r.deflated.size());
                const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
                ok = z.avail_in == 0 && (last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_out > 0));
                r.deflated.resize(r.deflated.size() - z.avail_out);
                deflateEnd(&z);
            }
            if (!ok || n > 0xFFFFFFFFull / 2) {
                failed[w] = 1;
                results[w].clear();
                return;
            }
            results[w].push_back(std::move(r));
        }
    };
    {
        std::vector<std::jthread> pool;
        for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work, w);
        work(0);
    }
    std::vector<StripeResult> all;
    for (unsigned w = 0; w < workers; ++w)
        for (auto& r : results[w]) all.push_back(std::move(r));
    if (all.size() != stripes) return std::nullopt;
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    Bytes out;
    std::size_t total = 6;
    for (const auto& r : all) total += r.deflated.size();
    out.reserve(total);
    out.push_back(0x78);
    out.push_back(level <= 1 ? 0x01 : level >= 9 ? 0xDA : 0x9C);
    uLong adler = 1;
    for (const auto& r : all) {
        out.insert(out.end(), r.deflated.begin(), r.deflated.end());
        adler = adler32_combine(adler, r.adler, static_cast<z_off_t>(r.length));
    }
    append_be32(out, static_cast<std::uint32_t>(adler));
    return out;
}

namespace {

// Adam7 passes, unfiltered rows, one zlib stream.
std::optional<Bytes> interlaced_zlib(std::span<const std::uint8_t> px, std::uint32_t w, std::uint32_t h,
                                     std::size_t bpp, int level) {
    static constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    Bytes raw;
    for (int p = 0; p < 7; ++p) {
        if (static_cast<std::uint32_t>(x0[p]) >= w || static_cast<std::uint32_t>(y0[p]) >= h) continue;
        for (std::uint64_t y = y0[p]; y < h; y += dy[p]) {
            raw.push_back(0);
            for (std::uint64_t x = x0[p]; x < w; x += dx[p]) {
                const std::uint8_t* s = px.data() + (y * w + x) * bpp;
                raw.insert(raw.end(), s, s + bpp);
            }
        }
    }
    uLongf cap = compressBound(raw.size());
    Bytes out(cap);
    if (compress2(out.data(), &cap, raw.data(), raw.size(), level) != Z_OK) return std::nullopt;
    out.resize(cap);
    return out;
}

bool key_ok(const std::string& k) {
    if (k.empty() || k.size() > 79) return false;
    // Latin-1 range 32..126 and 161..255, read from UTF-8.
    std::size_t i = 0;
    while (i < k.size()) {
        const unsigned char c = static_cast<unsigned char>(k[i]);
        if (c < 0x80) {
            if (c < 32 || c > 126) return false;
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < k.size()) {
            const unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(k[i + 1]) & 0x3F);
            if (cp < 161) return false;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// UTF-8 → Latin-1 when every character is below 256.
std::optional<std::string> to_latin1(const std::string& s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
            out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// A libpng encoder writing into `out`, with its error sink; `png` stays null
// when libpng could not create the encoder.
struct PngWriteState {
    PngErrorSink sink;
    MemWriter writer;
    png_structp png = nullptr;
    png_infop info = nullptr;
    explicit PngWriteState(Bytes& out) : writer{&out} {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
        if (!png) return;
        info = png_create_info_struct(png);
        png_set_write_fn(png, &writer, write_mem, flush_mem);
    }
    PngWriteState(const PngWriteState&) = delete;
    PngWriteState& operator=(const PngWriteState&) = delete;
    ~PngWriteState() {
        if (png) png_destroy_write_struct(&png, &info);
    }
};

struct WriteSetup {
    png_uint_32 width, height;
    int bit_depth, color_type, interlace;
    int level;  // -1 for stored
    const std::uint8_t* icc;
    std::size_t icc_len;
    const std::uint8_t* exif;
    std::size_t exif_len;
    bool phys;
    png_uint_32 ppm_x, ppm_y;
    png_textp texts;
    int text_count;
};

bool write_info(png_structp png, png_infop info, PngErrorSink& sink, const WriteSetup& s) {
    if (setjmp(sink.jump)) return false;
    png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type, s.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (s.level < 0) {
        png_set_compression_level(png, 0);
        png_set_filter(png, 0, PNG_FILTER_NONE);
    } else {
        png_set_compression_level(png, s.level);
        png_set_filter(png, 0, PNG_ALL_FILTERS);
    }
    if (s.icc) png_set_iCCP(png, info, "ICC Profile", 0, s.icc, static_cast<png_uint_32>(s.icc_len));
    if (s.exif) png_set_eXIf_1(png, info, static_cast<png_uint_32>(s.exif_len), const_cast<png_bytep>(s.exif));
    if (s.phys) png_set_pHYs(png, info, s.ppm_x, s.ppm_y, PNG_RESOLUTION_METER);
    if (s.text_count) png_set_text(png, info, s.texts, s.text_count);
    png_write_info(png, info);
    return true;
}

bool write_rows(png_structp png, png_infop info, PngErrorSink& sink, png_bytep* rows) {
    if (setjmp(sink.jump)) return false;
    png_write_image(png, rows);
    // Every ancillary chunk went out before the image data; writing the info
    // again here would repeat eXIf.
    png_write_end(png, nullptr);
    (void)info;
    return true;
}

}  // namespace

CodecResult<Bytes> encode_png(const ImageBuf& source, ColorModel model, SampleFormat sample,
                              const EncodeOptions& options) {
    const bool convert = source.model != model || source.sample != sample;
    const ImageBuf converted = convert ? convert_pixel_layout(source, model, sample) : ImageBuf{};
    const ImageBuf& img = convert ? converted : source;
    int color_type;
    switch (img.model) {
        case ColorModel::Gray: color_type = PNG_COLOR_TYPE_GRAY; break;
        case ColorModel::GrayA: color_type = PNG_COLOR_TYPE_GRAY_ALPHA; break;
        case ColorModel::Rgb: color_type = PNG_COLOR_TYPE_RGB; break;
        case ColorModel::Rgba: color_type = PNG_COLOR_TYPE_RGB_ALPHA; break;
        default:
            return std::unexpected(
                CodecError::encode_failed(kPng, fmt::format("unsupported layout {}", model_name(img.model))));
    }
    if (img.sample != SampleFormat::U8 && img.sample != SampleFormat::U16)
        return std::unexpected(
            CodecError::encode_failed(kPng, fmt::format("unsupported sample {}", sample_name(img.sample))));
    if (img.pixels.size() != std::uint64_t{img.width} * img.height * pixel_bytes(img.model, img.sample))
        return std::unexpected(CodecError::encode_failed(kPng, "pixel buffer does not match the image size"));
    Bytes swapped;
    std::span<const std::uint8_t> px = img.pixels;
    if (img.sample == SampleFormat::U16) {
        swapped = img.pixels;
        for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
        px = swapped;
    }

    const auto& md = img.metadata;
    const int level = options.png_compression == PngCompression::Stored ? -1
                      : options.png_compression == PngCompression::Fast ? 1
                      : options.png_compression == PngCompression::Best ? 9
                                                                        : 6;
    WriteSetup s{};
    s.width = img.width;
    s.height = img.height;
    s.bit_depth = img.sample == SampleFormat::U16 ? 16 : 8;
    s.color_type = color_type;
    s.interlace = options.png_interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    s.level = level;
    if (options.embed_icc_profile && img.icc_profile && !img.icc_profile->empty()) {
        s.icc = img.icc_profile->data();
        s.icc_len = img.icc_profile->size();
    }
    Bytes exif;
    std::vector<std::string> keys, values;
    std::vector<png_text> texts;
    std::string xmp;
    if (options.write_metadata) {
        if (md.exif) {
            exif = exif_reset_orientation(*md.exif);
            // eXIf holds the TIFF structure itself, without the JPEG "Exif\0\0" prefix.
            if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif.erase(exif.begin(), exif.begin() + 6);
            if (!exif.empty()) {
                s.exif = exif.data();
                s.exif_len = exif.size();
            }
        }
        if (md.resolution_dpi && md.resolution_dpi->first > 0 && md.resolution_dpi->second > 0) {
            auto ppm = [](float dpi) {
                const double v = std::round(static_cast<double>(dpi) / 0.0254);
                return v >= 4294967295.0 ? 4294967295u : v <= 0 ? 0u : static_cast<png_uint_32>(v);
            };
            s.phys = true;
            s.ppm_x = ppm(md.resolution_dpi->first);
            s.ppm_y = ppm(md.resolution_dpi->second);
        }
        keys.reserve(md.text.size() + 1);
        values.reserve(md.text.size() + 1);
        std::vector<int> kinds;
        for (const auto& [k, v] : md.text) {
            if (!key_ok(k)) continue;
            auto latin = to_latin1(k);
            keys.push_back(*latin);
            if (auto lv = to_latin1(v)) {
                values.push_back(*lv);
                kinds.push_back(PNG_TEXT_COMPRESSION_NONE);
            } else {
                values.push_back(v);
                kinds.push_back(PNG_ITXT_COMPRESSION_NONE);
            }
        }
        if (md.xmp) {
            keys.push_back("XML:com.adobe.xmp");
            values.push_back(utf8_lossy(xmp_reset_orientation(*md.xmp)));
            kinds.push_back(PNG_ITXT_COMPRESSION_NONE);
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            png_text t{};
            t.compression = kinds[i];
            t.key = keys[i].data();
            t.text = values[i].data();
            if (kinds[i] == PNG_TEXT_COMPRESSION_NONE) t.text_length = values[i].size();
            else t.itxt_length = values[i].size();
            t.lang = nullptr;
            t.lang_key = nullptr;
            texts.push_back(t);
        }
        s.texts = texts.data();
        s.text_count = static_cast<int>(texts.size());
    }

    Bytes out;
    PngWriteState st(out);
    if (!st.png) return std::unexpected(CodecError::encode_failed(kPng, "cannot create the PNG encoder"));
    out.reserve(px.size() / 2 + 1024);
    if (!write_info(st.png, st.info, st.sink, s)) return std::unexpected(CodecError::encode_failed(kPng, st.sink.message));

    const std::size_t bpp = pixel_bytes(img.model, img.sample);
    const std::size_t row = std::size_t{img.width} * bpp;
    std::optional<Bytes> stream;
    if (options.png_interlaced) {
        stream = interlaced_zlib(px, img.width, img.height, bpp, level < 0 ? 0 : level);
        if (!stream) return std::unexpected(CodecError::encode_failed(kPng, "zlib compression failed"));
    } else if (px.size() >= 4194304 && level >= 0 && std::thread::hardware_concurrency() >= 2) {
        stream = png_parallel_zlib(px, row, bpp, img.height, level, std::thread::hardware_concurrency());
    }
    if (stream) {
        append_idat_chunks(out, *stream);
        append_chunk(out, "IEND", nullptr, 0);
        return out;
    }
    std::vector<png_bytep> rows(img.height);
    for (std::uint32_t y = 0; y < img.height; ++y) rows[y] = const_cast<png_bytep>(px.data() + y * row);
    if (!write_rows(st.png, st.info, st.sink, rows.data()))
        return std::unexpected(CodecError::encode_failed(kPng, st.sink.message));
    return out;
}

namespace {
bool write_indexed(png_structp png, png_infop info, PngErrorSink& sink, png_uint_32 w, png_uint_32 h,
                   png_colorp pal, int n, png_bytep trns, int trns_n, png_bytep* rows) {
    if (setjmp(sink.jump)) return false;
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, pal, n);
    if (trns_n) png_set_tRNS(png, info, trns, trns_n, nullptr);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}
}  // namespace

CodecResult<Bytes> encode_indexed_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> indices,
                                      std::span<const std::uint8_t> palette, std::size_t entries,
                                      bool has_transparent, std::uint8_t transparent_index) {
    if (width == 0 || height == 0 || indices.size() != std::uint64_t{width} * height)
        return std::unexpected(CodecError::invalid("index data does not match the size"));
    bool ok = entries >= 1 && entries <= 256 && palette.size() >= 3 * entries;
    for (std::size_t i = 0; ok && i < indices.size(); ++i) ok = indices[i] < entries;
    if (!ok) return std::unexpected(CodecError::invalid("palette must have 1..=256 entries covering every index"));
    std::vector<png_color> pal(entries);
    for (std::size_t i = 0; i < entries; ++i) pal[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    Bytes trns;
    if (has_transparent && transparent_index < entries) {
        trns.assign(std::size_t{transparent_index} + 1, 255);
        trns[transparent_index] = 0;
    }
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(indices.data() + std::size_t{y} * width);
    Bytes out;
    PngWriteState st(out);
    if (!st.png) return std::unexpected(CodecError::encode_failed(kPng, "cannot create the PNG encoder"));
    if (!write_indexed(st.png, st.info, st.sink, width, height, pal.data(), static_cast<int>(entries), trns.data(),
                       static_cast<int>(trns.size()), rows.data()))
        return std::unexpected(CodecError::encode_failed(kPng, st.sink.message));
    return out;
}

}  // namespace lf::codecs
