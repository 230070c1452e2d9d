#include "codecs/tiff_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <mutex>
#include <tbb/enumerable_thread_specific.h>
#include <tiffio.h>

#include "codecs/orientation_metadata.h"
#include "codecs/pixel_layout.h"
#include "codecs/tiff_directory.h"
#include "codecs/try.h"
#include "core/parallel.h"

namespace lf::codecs {

namespace {

constexpr ImageFormat kTiff = ImageFormat::Tiff;

std::unexpected<CodecError> malformed(std::string t) { return std::unexpected(CodecError::malformed(kTiff, std::move(t))); }
std::unexpected<CodecError> unsupported(std::string t) { return std::unexpected(CodecError::unsupported(kTiff, std::move(t))); }

// ---------------------------------------------------------------------------
// The file as libtiff sees it: the bytes with a few ranges replaced.

struct PatchedTiffSource {
    std::span<const std::uint8_t> bytes;
    std::vector<std::pair<std::uint64_t, Bytes>> patches;

    void read(std::uint64_t pos, std::uint8_t* out, std::size_t n) const {
        std::memcpy(out, bytes.data() + pos, n);
        for (const auto& [at, rep] : patches) {
            const std::uint64_t lo = std::max(at, pos), hi = std::min<std::uint64_t>(at + rep.size(), pos + n);
            if (lo < hi) std::memcpy(out + (lo - pos), rep.data() + (lo - at), hi - lo);
        }
    }
};

struct ClientFile {
    const PatchedTiffSource* src = nullptr;  // reading
    Bytes* out = nullptr;                    // writing
    std::uint64_t pos = 0;
    std::string error;
};

tsize_t client_read(thandle_t h, tdata_t buf, tsize_t n) {
    auto* f = static_cast<ClientFile*>(h);
    const std::uint64_t size = f->src ? f->src->bytes.size() : f->out->size();
    if (f->pos >= size || n <= 0) return 0;
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n), size - f->pos));
    if (f->src) f->src->read(f->pos, static_cast<std::uint8_t*>(buf), k);
    else std::memcpy(buf, f->out->data() + f->pos, k);
    f->pos += k;
    return static_cast<tsize_t>(k);
}

tsize_t client_write(thandle_t h, tdata_t buf, tsize_t n) {
    auto* f = static_cast<ClientFile*>(h);
    if (!f->out || n < 0) return 0;
    const std::uint64_t end = f->pos + static_cast<std::uint64_t>(n);
    if (end > f->out->size()) f->out->resize(end);
    std::memcpy(f->out->data() + f->pos, buf, static_cast<std::size_t>(n));
    f->pos = end;
    return n;
}

toff_t client_seek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<ClientFile*>(h);
    const std::uint64_t size = f->src ? f->src->bytes.size() : f->out->size();
    std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : size;
    f->pos = base + off;
    return f->pos;
}

int client_close(thandle_t) { return 0; }
toff_t client_size(thandle_t h) {
    auto* f = static_cast<ClientFile*>(h);
    return f->src ? f->src->bytes.size() : f->out->size();
}
int client_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void client_unmap(thandle_t, tdata_t, toff_t) {}

int on_tiff_error(TIFF*, void* user, const char* module, const char* fmt_, va_list ap) {
    auto* f = static_cast<ClientFile*>(user);
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt_, ap);
    if (f->error.empty()) f->error = module && *module ? std::string(module) + ": " + buf : std::string(buf);
    return 1;
}
int on_tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

CodecError tiff_error_to_codec_error(const std::string& message) {
    if (message.find("Maximum single memory allocation") != std::string::npos ||
        message.find("memory allocation limit") != std::string::npos)
        return CodecError::limit("TIFF decoder limit");
    if (message.find("not supported") != std::string::npos || message.find("unsupported") != std::string::npos ||
        message.find("Sorry") != std::string::npos)
        return CodecError::unsupported(kTiff, message);
    return CodecError::malformed(kTiff, message.empty() ? std::string("TIFF decoder error") : message);
}

struct TiffHandle {
    ClientFile file;
    TIFF* tif = nullptr;
    ~TiffHandle() {
        if (tif) TIFFClose(tif);
    }
};

bool open_handle(TiffHandle& h, const PatchedTiffSource* src, Bytes* out, const char* mode,
                 std::uint64_t max_alloc) {
    h.file.src = src;
    h.file.out = out;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, on_tiff_error, &h.file);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, on_tiff_warning, &h.file);
    if (max_alloc) TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(std::min<std::uint64_t>(max_alloc, INT64_MAX)));
    h.tif = TIFFClientOpenExt("memory", mode, &h.file, client_read, client_write, client_seek, client_close,
                              client_size, client_map, client_unmap, opts);
    TIFFOpenOptionsFree(opts);
    return h.tif != nullptr;
}

// ---------------------------------------------------------------------------

bool is_camera_raw(const TiffSource& s) {
    const auto b = s.bytes;
    if (s.bigtiff) return false;
    if (b.size() >= 11 && b[8] == 'C' && b[9] == 'R' && b[10] == 2) return true;
    std::vector<std::uint64_t> stack{s.first_ifd};
    int visited = 0;
    while (!stack.empty() && visited < 16) {
        const std::uint64_t off = stack.back();
        stack.pop_back();
        ++visited;
        if (off > b.size() || b.size() - off < 2) continue;
        const std::uint64_t count = read_u(s, off, 2);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t e = off + 2 + i * 12;
            if (e + 12 > b.size()) break;
            const auto tag = read_u(s, e, 2), type = read_u(s, e + 2, 2), n = read_u(s, e + 4, 4);
            if (tag == 262) {
                std::uint64_t v = type == 3 ? read_u(s, e + 8, 2) : (type == 4 || type == 13) ? read_u(s, e + 8, 4) : 0;
                if (v == 32803 || v == 34892) return true;
            }
            if (tag == 50706) return true;
            if (tag == 330) {
                if (n == 1) {
                    stack.push_back(type == 3 ? read_u(s, e + 8, 2) : read_u(s, e + 8, 4));
                } else {
                    const std::uint64_t at = read_u(s, e + 8, 4);
                    for (std::uint64_t k = 0; k < std::min<std::uint64_t>(n, 8); ++k)
                        if (at + 4 * k + 4 <= b.size()) stack.push_back(read_u(s, at + 4 * k, 4));
                }
            }
        }
        if (off + 2 + count * 12 + 4 <= b.size()) {
            const std::uint64_t next = read_u(s, off + 2 + count * 12, 4);
            if (next != 0 && next < b.size()) stack.push_back(next);
        }
    }
    return false;
}

std::size_t default_page(const TiffScan& scan) {
    for (std::size_t i = 0; i < scan.pages.size(); ++i) {
        const auto& p = scan.pages[i];
        if (!p.parent && p.kind == TiffPageKind::Full && p.width && p.height) return i;
    }
    return 0;
}

enum class Kind { Bits, U8, U16, U32, U64, F16, F32, F64 };
unsigned kind_bytes(Kind k) {
    constexpr unsigned b[] = {1, 1, 2, 4, 8, 2, 4, 8};
    return b[static_cast<int>(k)];
}

struct Plan {
    std::uint32_t width, height;
    std::uint32_t chunk_w, chunk_h;
    std::uint64_t across, down, per_plane;
    bool tiled, planar;
    unsigned spp;        // samples per pixel in the file
    unsigned bits;
    Kind kind;
    ColorModel model;
    SampleFormat sample;
    unsigned channels;   // output channels
    unsigned src_channels;  // samples taken per pixel (1 for palette)
    bool palette, invert, premultiplied;
    std::vector<std::uint16_t> pal;  // r block, g block, b block
    std::uint64_t scratch_limit;
    std::uint64_t offsets_tag, counts_tag;
};

// Reads sample i of a decoded chunk row.
inline double read_sample(const std::uint8_t* row, std::uint64_t i, const Plan& p, std::size_t row_len,
                          std::uint64_t& raw) {
    switch (p.kind) {
        case Kind::Bits: {
            const std::uint64_t bit = i * p.bits;
            const std::uint64_t byte = bit / 8;
            if (byte >= row_len) { raw = 0; return 0; }
            raw = (row[byte] >> (8 - p.bits - bit % 8)) & ((1u << p.bits) - 1);
            return static_cast<double>(raw);
        }
        case Kind::U8: raw = row[i]; return static_cast<double>(raw);
        case Kind::U16: { std::uint16_t v; std::memcpy(&v, row + 2 * i, 2); raw = v; return v; }
        case Kind::U32: { std::uint32_t v; std::memcpy(&v, row + 4 * i, 4); raw = v; return v; }
        case Kind::U64: { std::uint64_t v; std::memcpy(&v, row + 8 * i, 8); raw = v; return static_cast<double>(v); }
        case Kind::F16: { std::uint16_t v; std::memcpy(&v, row + 2 * i, 2); raw = v; return 0; }
        case Kind::F32: { float v; std::memcpy(&v, row + 4 * i, 4); raw = 0; return v; }
        case Kind::F64: { double v; std::memcpy(&v, row + 8 * i, 8); raw = 0; return v; }
    }
    raw = 0;
    return 0;
}

// Writes one converted sample (or palette entry) at out (interleaved pixel start).
inline void store(std::uint8_t* pixel, unsigned channel, const Plan& p, const std::uint8_t* row, std::uint64_t i,
                  std::size_t row_len) {
    std::uint64_t raw;
    const double v = read_sample(row, i, p, row_len, raw);
    if (p.palette) {
        const std::uint64_t n = std::uint64_t{1} << p.bits;
        const std::uint64_t idx = std::min<std::uint64_t>(raw, n - 1);
        for (int c = 0; c < 3; ++c) {
            const std::uint16_t e = p.pal[c * n + idx];
            if (p.sample == SampleFormat::U8) pixel[c] = static_cast<std::uint8_t>(e >> 8);
            else std::memcpy(pixel + 2 * c, &e, 2);
        }
        return;
    }
    switch (p.kind) {
        case Kind::Bits: pixel[channel] = static_cast<std::uint8_t>(raw * 255 / ((1u << p.bits) - 1)); break;
        case Kind::U8: pixel[channel] = static_cast<std::uint8_t>(raw); break;
        case Kind::U16:
        case Kind::F16: { const std::uint16_t x = static_cast<std::uint16_t>(raw); std::memcpy(pixel + 2 * channel, &x, 2); break; }
        case Kind::U32: { const std::uint16_t x = static_cast<std::uint16_t>(raw >> 16); std::memcpy(pixel + 2 * channel, &x, 2); break; }
        case Kind::U64: { const std::uint16_t x = static_cast<std::uint16_t>(raw >> 48); std::memcpy(pixel + 2 * channel, &x, 2); break; }
        case Kind::F32:
        case Kind::F64: { const float x = static_cast<float>(v); std::memcpy(pixel + 4 * channel, &x, 4); break; }
    }
}

void finish_pixel(std::uint8_t* px, const Plan& p) {
    if (p.invert) {
        switch (p.sample) {
            case SampleFormat::U8: px[0] = static_cast<std::uint8_t>(255 - px[0]); break;
            case SampleFormat::U16: { std::uint16_t v; std::memcpy(&v, px, 2); v = static_cast<std::uint16_t>(65535 - v); std::memcpy(px, &v, 2); break; }
            case SampleFormat::F32: { float v; std::memcpy(&v, px, 4); v = 1.0f - v; std::memcpy(px, &v, 4); break; }
            default: break;
        }
    }
    if (p.premultiplied) {
        const unsigned a = p.channels - 1;
        if (p.sample == SampleFormat::U8 || p.sample == SampleFormat::U16) {
            const bool wide = p.sample == SampleFormat::U16;
            const std::uint64_t max = wide ? 65535 : 255;
            auto get = [&](unsigned c) -> std::uint64_t {
                if (!wide) return px[c];
                std::uint16_t v; std::memcpy(&v, px + 2 * c, 2); return v;
            };
            auto put = [&](unsigned c, std::uint64_t v) {
                if (!wide) px[c] = static_cast<std::uint8_t>(v);
                else { const std::uint16_t x = static_cast<std::uint16_t>(v); std::memcpy(px + 2 * c, &x, 2); }
            };
            const std::uint64_t alpha = get(a);
            for (unsigned c = 0; c < a; ++c)
                put(c, alpha == 0 ? 0 : std::min(max, (get(c) * max + alpha / 2) / alpha));
        } else if (p.sample == SampleFormat::F32) {
            float alpha; std::memcpy(&alpha, px + 4 * a, 4);
            if (alpha > 0)
                for (unsigned c = 0; c < a; ++c) { float v; std::memcpy(&v, px + 4 * c, 4); v /= alpha; std::memcpy(px + 4 * c, &v, 4); }
        }
    }
}

}  // namespace

std::uint16_t tiff_orientation(std::span<const std::uint8_t> bytes, std::optional<std::size_t> page) {
    auto s = parse_tiff_header(bytes);
    if (!s) return 1;
    auto scan = scan_tiff_directories(*s, s->first_ifd);
    if (scan.pages.empty()) return 1;
    const std::size_t index = page.value_or(default_page(scan));
    if (index >= scan.pages.size()) return 1;
    auto d = read_ifd(*s, scan.pages[index].ifd_offset);
    if (!d) return 1;
    const IfdEntry* e = d->find(274);
    if (!e || e->count != 1 || (e->type != 3 && e->type != 4)) return 1;
    auto v = ifd_value(*s, *e, 0);
    return v && *v >= 1 && *v <= 8 ? static_cast<std::uint16_t>(*v) : 1;
}

CodecResult<ImageBuf> decode_tiff(std::span<const std::uint8_t> bytes, std::optional<std::size_t> page,
                                  const DecodeLimits& limits) {
    auto header = parse_tiff_header(bytes);
    if (header && is_camera_raw(*header))
        return unsupported("camera raw files (such as CR2, NEF, ARW or DNG) are not flat images; decode them with lumenforge-raw");
    if (!header) return malformed("not a TIFF or BigTIFF header");
    const TiffSource& s = *header;
    const TiffScan scan = scan_tiff_directories(s, s.first_ifd);
    if (scan.pages.empty()) return malformed("the first image directory is missing or cut off");
    const std::size_t index = page.value_or(default_page(scan));
    if (index >= scan.pages.size())
        return std::unexpected(CodecError::invalid(
            fmt::format("TIFF page {} does not exist (the file has {} directories)", index, scan.pages.size())));
    auto dir = read_ifd(s, scan.pages[index].ifd_offset);
    if (!dir) return malformed("image directory cut off");
    const Ifd& d = *dir;
    static constexpr std::uint16_t kRanged[] = {256, 257, 258, 259, 262, 273, 277, 278, 279, 284,
                                                317, 322, 323, 324, 325, 338, 339, 347, 530};
    for (const auto& e : d.entries) {
        if (std::find(std::begin(kRanged), std::end(kRanged), e.tag) == std::end(kRanged)) continue;
        const unsigned ts = tiff_type_size(e.type);
        std::uint64_t total;
        if (ts == 0 || __builtin_mul_overflow(e.count, std::uint64_t{ts}, &total) || e.value_pos > bytes.size() ||
            bytes.size() - e.value_pos < total)
            return malformed(fmt::format("tag {} points past the end of the file", e.tag));
    }
    auto first = [&](std::uint16_t tag) -> std::optional<std::uint64_t> {
        const IfdEntry* e = d.find(tag);
        return e ? ifd_value(s, *e, 0) : std::nullopt;
    };
    const auto w64 = first(256);
    if (!w64) return malformed("missing or unreadable ImageWidth");
    if (*w64 > 0xFFFFFFFFull) return malformed("ImageWidth out of range");
    const auto h64 = first(257);
    if (!h64) return malformed("missing or unreadable ImageLength");
    if (*h64 > 0xFFFFFFFFull) return malformed("ImageLength out of range");
    Plan p{};
    p.width = static_cast<std::uint32_t>(*w64);
    p.height = static_cast<std::uint32_t>(*h64);
    if (p.width == 0 || p.height == 0)
        return std::unexpected(CodecError::invalid(fmt::format("zero-sized image {}x{}", p.width, p.height)));
    const std::uint64_t spp = first(277).value_or(1);
    if (spp < 1 || spp > 64) return malformed(fmt::format("{} samples per pixel", spp));
    p.spp = static_cast<unsigned>(spp);
    std::vector<std::uint64_t> bps = ifd_values(s, d, 258, spp).value_or(std::vector<std::uint64_t>{1});
    if (bps.empty()) bps = {1};
    if (std::adjacent_find(bps.begin(), bps.end(), std::not_equal_to<>()) != bps.end())
        return malformed(fmt::format("mixed bits per sample {}", bps));
    p.bits = static_cast<unsigned>(std::min<std::uint64_t>(bps[0], 1024));
    const std::uint64_t sample_format = first(339).value_or(1);
    const auto photometric = first(262);
    if (!photometric) return unsupported("missing PhotometricInterpretation");
    p.planar = first(284) == 2u;
    const std::vector<std::uint64_t> extra = ifd_values(s, d, 338, 64).value_or(std::vector<std::uint64_t>{});
    p.tiled = d.find(324) != nullptr;
    if (p.tiled) {
        const auto tw = first(322);
        if (!tw) return malformed("missing or unreadable TileWidth");
        const auto tl = first(323);
        if (!tl) return malformed("missing or unreadable TileLength");
        p.chunk_w = static_cast<std::uint32_t>(std::min<std::uint64_t>(*tw, 0xFFFFFFFFull));
        p.chunk_h = static_cast<std::uint32_t>(std::min<std::uint64_t>(*tl, 0xFFFFFFFFull));
        p.offsets_tag = 324;
        p.counts_tag = 325;
    } else {
        p.chunk_w = p.width;
        p.chunk_h = static_cast<std::uint32_t>(std::min<std::uint64_t>(first(278).value_or(p.height), p.height));
        p.offsets_tag = 273;
        p.counts_tag = 279;
    }
    if (p.chunk_w == 0 || p.chunk_h == 0) return malformed("zero tile or strip size");
    p.across = (std::uint64_t{p.width} + p.chunk_w - 1) / p.chunk_w;
    p.down = (std::uint64_t{p.height} + p.chunk_h - 1) / p.chunk_h;
    std::uint64_t expected;
    if (__builtin_mul_overflow(p.across, p.down, &p.per_plane) ||
        __builtin_mul_overflow(p.per_plane, std::uint64_t{p.planar ? p.spp : 1u}, &expected) || expected > 0xFFFFFFFFull)
        return malformed("too many strips or tiles");
    const IfdEntry* offsets = d.find(static_cast<std::uint16_t>(p.offsets_tag));
    const IfdEntry* counts = d.find(static_cast<std::uint16_t>(p.counts_tag));
    if (!offsets || !counts || offsets->count != expected || counts->count != expected) {
        auto show = [](const IfdEntry* e) { return e ? fmt::format("{}", e->count) : std::string("absent"); };
        return malformed(fmt::format("{} strips or tiles expected, the tables list {}", expected,
                                     fmt::format("({}, {})", show(offsets), show(counts))));
    }
    // Sample kind.
    if (sample_format == 1) {
        switch (p.bits) {
            case 1: case 2: case 4: p.kind = Kind::Bits; break;
            case 8: p.kind = Kind::U8; break;
            case 16: p.kind = Kind::U16; break;
            case 32: p.kind = Kind::U32; break;
            case 64: p.kind = Kind::U64; break;
            default: return unsupported(fmt::format("{}-bit samples (sample format {})", p.bits, sample_format));
        }
    } else if (sample_format == 2) {
        return unsupported("signed integer samples");
    } else if (sample_format == 3 && (p.bits == 16 || p.bits == 32 || p.bits == 64)) {
        p.kind = p.bits == 16 ? Kind::F16 : p.bits == 32 ? Kind::F32 : Kind::F64;
    } else {
        return unsupported(fmt::format("{}-bit samples (sample format {})", p.bits, sample_format));
    }
    p.palette = *photometric == 3;
    if (p.palette) {
        if (p.spp != 1 || !(p.kind == Kind::Bits || p.kind == Kind::U8 || p.kind == Kind::U16))
            return unsupported(fmt::format("palette image with {} samples of {} bits", p.spp, p.bits));
        const IfdEntry* cmap = d.find(320);
        const std::uint64_t n = std::uint64_t{1} << p.bits;
        if (!cmap || cmap->type != 3 || cmap->count != 3 * n) return malformed("palette image without a valid ColorMap");
        p.pal.resize(3 * n);
        for (std::uint64_t i = 0; i < 3 * n; ++i) {
            auto v = ifd_value(s, *cmap, i);
            if (!v) return malformed("palette ColorMap cut off");
            p.pal[i] = static_cast<std::uint16_t>(*v);
        }
    }
    // Patches: the chosen directory becomes the file's only one.
    PatchedTiffSource src{bytes, {}};
    const std::uint64_t dir_off = scan.pages[index].ifd_offset;
    {
        if (!s.bigtiff && dir_off > 0xFFFFFFFFull) return malformed("directory offset out of range");
        const int w = s.bigtiff ? 8 : 4;
        Bytes ptr(static_cast<std::size_t>(w));
        for (int i = 0; i < w; ++i)
            ptr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(dir_off >> (8 * (s.big_endian ? w - 1 - i : i)));
        src.patches.emplace_back(s.bigtiff ? 8 : 4, std::move(ptr));
        const std::uint64_t next_at = dir_off + (s.bigtiff ? 8 : 2) + d.entries.size() * (s.bigtiff ? 20 : 12);
        src.patches.emplace_back(next_at, Bytes(static_cast<std::size_t>(w), 0));
        if (*photometric == 0 || p.palette) {
            const IfdEntry* e = d.find(262);
            if (e->count != 1 || (e->type != 3 && e->type != 4)) return malformed("malformed PhotometricInterpretation");
            const int n = e->type == 3 ? 2 : 4;
            Bytes one(static_cast<std::size_t>(n), 0);
            one[s.big_endian ? static_cast<std::size_t>(n - 1) : 0] = 1;
            src.patches.emplace_back(e->value_pos, std::move(one));
        }
    }
    TiffHandle main;
    if (!open_handle(main, &src, nullptr, "rc", limits.max_alloc))
        return std::unexpected(tiff_error_to_codec_error(main.file.error));
    std::uint32_t lw = 0, lh = 0;
    TIFFGetField(main.tif, TIFFTAG_IMAGEWIDTH, &lw);
    TIFFGetField(main.tif, TIFFTAG_IMAGELENGTH, &lh);
    if (lw != p.width || lh != p.height || (TIFFIsTiled(main.tif) != 0) != p.tiled)
        return malformed("inconsistent image directory");
    const std::uint64_t compression = first(259).value_or(1);
    std::uint64_t photo = *photometric;
    unsigned decoded_spp = p.spp;
    if (compression == 7 && photo == 6) {
        // JPEG-compressed YCbCr: let the codec hand out RGB.
        TIFFSetField(main.tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        photo = 2;
    }
    // Colour model.
    if (p.palette) {
        p.model = ColorModel::Rgb;
    } else if (photo == 0 || photo == 1) {
        p.model = p.spp == 2 ? ColorModel::GrayA : ColorModel::Gray;
    } else if (photo == 2 && p.spp >= 3) {
        p.model = p.spp >= 4 && !extra.empty() ? ColorModel::Rgba : ColorModel::Rgb;
    } else if (photo == 5 && p.spp >= 4) {
        p.model = p.spp >= 5 ? ColorModel::CmykA : ColorModel::Cmyk;
    } else {
        const char* name = photo == 2 ? "RGB" : photo == 4 ? "transparency mask" : photo == 5 ? "separated"
                           : photo == 6 ? "YCbCr" : photo == 8 || photo == 9 || photo == 10 ? "Lab" : "other";
        return unsupported(fmt::format("colour type {}", name));
    }
    p.channels = channels(p.model);
    p.src_channels = p.palette ? 1 : p.channels;
    if (p.kind == Kind::Bits && !(p.palette || (p.model == ColorModel::Gray && p.spp == 1)))
        return unsupported(fmt::format("{}-bit samples with {} samples per pixel", p.bits, p.spp));
    if (!p.palette && decoded_spp < p.channels) return malformed("fewer samples than the colour type needs");
    switch (p.kind) {
        case Kind::Bits: case Kind::U8: p.sample = SampleFormat::U8; break;
        case Kind::U16: case Kind::U32: case Kind::U64: p.sample = SampleFormat::U16; break;
        case Kind::F16: p.sample = SampleFormat::F16; break;
        case Kind::F32: case Kind::F64: p.sample = SampleFormat::F32; break;
    }
    if (p.palette) p.sample = p.kind == Kind::U16 ? SampleFormat::U16 : SampleFormat::U8;
    p.invert = *photometric == 0 && !p.palette;
    p.premultiplied = has_alpha(p.model) && !extra.empty() && extra[0] == 1;
    LF_CHECK(check_decode_limits_for_layout(limits, p.width, p.height, p.model, p.sample));
    {
        const double needed = std::ceil(static_cast<double>(p.width) * p.height * p.spp * p.bits / 8.0);
        const double factor = compression == 1 ? 4.0 : compression == 32773 ? 130.0 : 4096.0;
        const double holds = static_cast<double>(bytes.size()) * factor + 1048576.0;
        if (needed > holds)
            return malformed(fmt::format("a {} byte file cannot hold a {}x{} image", bytes.size(), p.width, p.height));
    }
    const std::uint64_t lib_chunks = p.tiled ? TIFFNumberOfTiles(main.tif) : TIFFNumberOfStrips(main.tif);
    if (lib_chunks != expected) return malformed("strip or tile count does not match the image size");
    const unsigned samples_per_chunk = p.planar ? 1 : decoded_spp;
    std::uint64_t nominal;
    if (__builtin_mul_overflow(std::uint64_t{std::min(p.width, p.chunk_w)} * std::min(p.height, p.chunk_h),
                               std::uint64_t{samples_per_chunk} * kind_bytes(p.kind), &nominal))
        return std::unexpected(CodecError::limit("tile size"));
    p.scratch_limit = std::min<std::uint64_t>(limits.max_alloc, std::max<std::uint64_t>(67108864, nominal > UINT64_MAX / 2 ? UINT64_MAX : nominal * 2));
    const std::uint64_t out_row = row_bytes(p.width, p.model, p.sample);
    std::uint64_t total;
    if (__builtin_mul_overflow(out_row, std::uint64_t{p.height}, &total)) return std::unexpected(CodecError::limit("image size"));
    Bytes out;
    try {
        out.assign(total, 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(CodecError::limit(fmt::format("cannot allocate {} bytes for the image", total)));
    }

    // Bands: one row of chunks each, decoded in parallel, one libtiff handle per worker.
    const tmsize_t chunk_size = p.tiled ? TIFFTileSize(main.tif) : TIFFStripSize(main.tif);
    if (chunk_size <= 0 || static_cast<std::uint64_t>(chunk_size) > p.scratch_limit)
        return std::unexpected(CodecError::limit(fmt::format("a {} byte strip or tile", chunk_size)));
    const std::size_t chunk_row_len = static_cast<std::size_t>(p.tiled ? TIFFTileRowSize(main.tif) : TIFFScanlineSize(main.tif));
    const bool ycbcr_rgb = compression == 7 && *photometric == 6;
    struct Worker {
        TiffHandle h;
        Bytes scratch;
        bool opened = false, failed = false;
    };
    tbb::enumerable_thread_specific<Worker> workers;
    std::vector<std::optional<CodecError>> band_errors(p.down);
    std::vector<std::uint64_t> decoded(p.down, 0), missing(p.down, 0);
    core::parallel_for(p.down, [&](std::size_t band) {
        Worker& w = workers.local();
        if (!w.opened) {
            w.opened = true;
            w.failed = !open_handle(w.h, &src, nullptr, "rc", limits.max_alloc);
            if (!w.failed && ycbcr_rgb) TIFFSetField(w.h.tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            if (!w.failed) w.scratch.resize(static_cast<std::size_t>(chunk_size));
        }
        if (w.failed) {
            band_errors[band] = tiff_error_to_codec_error(w.h.file.error);
            return;
        }
        const std::uint64_t y0 = band * p.chunk_h;
        const std::uint32_t rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(p.chunk_h, p.height - y0));
        const unsigned planes = p.planar ? p.src_channels : 1;
        const std::size_t opx = pixel_bytes(p.model, p.sample);
        for (std::uint64_t cx = 0; cx < p.across; ++cx) {
            for (unsigned plane = 0; plane < planes; ++plane) {
                const std::uint64_t idx = plane * p.per_plane + band * p.across + cx;
                const auto off = ifd_value(s, *offsets, idx), cnt = ifd_value(s, *counts, idx);
                if (!off || !cnt || *off > bytes.size() || bytes.size() - *off < *cnt || *cnt == 0) {
                    ++missing[band];
                    continue;
                }
                w.h.file.error.clear();
                const tmsize_t got =
                    p.tiled ? TIFFReadEncodedTile(w.h.tif, static_cast<std::uint32_t>(idx), w.scratch.data(), chunk_size)
                            : TIFFReadEncodedStrip(w.h.tif, static_cast<std::uint32_t>(idx), w.scratch.data(), chunk_size);
                if (got < 0) {
                    band_errors[band] = tiff_error_to_codec_error(w.h.file.error);
                    return;
                }
                ++decoded[band];
                const std::uint64_t x0 = cx * p.chunk_w;
                const std::uint32_t cols = static_cast<std::uint32_t>(std::min<std::uint64_t>(p.chunk_w, p.width - x0));
                for (std::uint32_t r = 0; r < rows; ++r) {
                    const std::size_t row_off = std::size_t{r} * chunk_row_len;
                    if (row_off >= static_cast<std::size_t>(got)) break;
                    const std::uint8_t* crow = w.scratch.data() + row_off;
                    std::uint8_t* orow = out.data() + (y0 + r) * out_row + x0 * opx;
                    const unsigned step = p.planar ? 1 : decoded_spp;
                    for (std::uint32_t x = 0; x < cols; ++x) {
                        std::uint8_t* px = orow + std::size_t{x} * opx;
                        if (p.planar) {
                            store(px, plane, p, crow, x, chunk_row_len);
                        } else {
                            for (unsigned c = 0; c < p.src_channels; ++c)
                                store(px, c, p, crow, std::uint64_t{x} * step + c, chunk_row_len);
                        }
                    }
                }
            }
        }
        if (!p.planar || true) {
            for (std::uint32_t r = 0; r < rows; ++r) {
                std::uint8_t* orow = out.data() + (y0 + r) * out_row;
                if (p.invert || p.premultiplied)
                    for (std::uint32_t x = 0; x < p.width; ++x) finish_pixel(orow + std::size_t{x} * opx, p);
            }
        }
    });
    std::uint64_t n_decoded = 0, n_missing = 0;
    for (std::size_t b = 0; b < p.down; ++b) {
        if (band_errors[b]) return std::unexpected(*band_errors[b]);
        n_decoded += decoded[b];
        n_missing += missing[b];
    }
    if (n_decoded == 0 && n_missing > 0) return malformed("the image data is missing (cut off or past the end of the file)");
    auto img = ImageBuf::from_pixels(p.width, p.height, p.model, p.sample, std::move(out));
    if (!img) return img;
    // Metadata.
    if (const IfdEntry* e = d.find(34675))
        if (auto b = ifd_bytes(s, *e); b && !b->empty()) img->icc_profile = Bytes(b->begin(), b->end());
    if (auto xmp = read_tiff_text_tag(s, d, 700)) img->metadata.xmp = Bytes(xmp->begin(), xmp->end());
    {
        const auto xr = read_ifd_rational(s, d, 282), yr = read_ifd_rational(s, d, 283);
        const auto unit = first(296).value_or(2);
        if (xr && yr && std::isfinite(*xr) && std::isfinite(*yr) && *xr > 0 && *yr > 0 && (unit == 2 || unit == 3)) {
            const double f = unit == 3 ? 2.54 : 1.0;
            img->metadata.resolution_dpi = std::pair{static_cast<float>(*xr * f), static_cast<float>(*yr * f)};
        }
    }
    static constexpr std::pair<std::uint16_t, const char*> kText[] = {
        {270, "Description"}, {271, "Make"}, {272, "Model"}, {305, "Software"},
        {306, "DateTime"}, {315, "Artist"}, {33432, "Copyright"}};
    for (const auto& [tag, key] : kText)
        if (auto t = read_tiff_text_tag(s, d, tag)) img->metadata.text.emplace_back(key, *t);
    if (const IfdEntry* e = d.find(34377))
        if (auto b = ifd_bytes(s, *e)) img->metadata.photoshop_resources = Bytes(b->begin(), b->end());
    if (const IfdEntry* e = d.find(37724))
        if (auto b = ifd_bytes(s, *e)) img->metadata.image_source_data = Bytes(b->begin(), b->end());
    if (n_missing > 0) img->notes.push_back(DecodeNote::truncated(kTiff));
    std::uint32_t main_pages = 0;
    for (const auto& pg : scan.pages)
        if (!pg.parent && pg.kind == TiffPageKind::Full) ++main_pages;
    if (main_pages >= 2)
        img->notes.push_back(DecodeNote::first_page_only(scan.complete ? std::optional(main_pages) : std::nullopt));
    return img;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

struct WriteRequest {
    const ImageBuf* img;
    bool bigtiff;
    std::uint16_t compression, predictor;
    const EncodeOptions* options;
    const Bytes* xmp;
    std::vector<std::pair<std::uint16_t, std::string>> texts;
};

bool write_file(const WriteRequest& r, Bytes& out, std::string& error) {
    out.clear();
    TiffHandle h;
    if (!open_handle(h, nullptr, &out, r.bigtiff ? "w8l" : "wl", 0)) {
        error = h.file.error;
        return false;
    }
    const ImageBuf& img = *r.img;
    TIFF* t = h.tif;
    const unsigned ch = channels(img.model);
    const unsigned bits = sample_bytes(img.sample) * 8;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, img.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, img.height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, ch);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, img.sample == SampleFormat::F32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const int fam = family(img.model);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, fam == 0 ? PHOTOMETRIC_MINISBLACK : fam == 1 ? PHOTOMETRIC_RGB : PHOTOMETRIC_SEPARATED);
    if (has_alpha(img.model)) {
        const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(t, TIFFTAG_COMPRESSION, r.compression);
    if (r.compression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(t, TIFFTAG_ZIPQUALITY, 6);
    TIFFSetField(t, TIFFTAG_PREDICTOR, r.predictor);
    const std::uint64_t row = row_bytes(img.width, img.model, img.sample);
    const std::uint32_t rps = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (1000000 + row - 1) / row));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rps);
    const auto& md = img.metadata;
    if (r.options->write_metadata && md.resolution_dpi && md.resolution_dpi->first > 0 && md.resolution_dpi->second > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Stored as n/1000; libtiff turns the float into a rational itself.
        auto q = [](float v) { return static_cast<float>(std::round(static_cast<double>(v) * 1000.0) / 1000.0); };
        TIFFSetField(t, TIFFTAG_XRESOLUTION, q(md.resolution_dpi->first));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, q(md.resolution_dpi->second));
    }
    if (r.options->embed_icc_profile && img.icc_profile && !img.icc_profile->empty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(img.icc_profile->size()), img.icc_profile->data());
    if (r.xmp) TIFFSetField(t, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(r.xmp->size()), r.xmp->data());
    for (const auto& [tag, value] : r.texts) TIFFSetField(t, tag, value.c_str());
    if (md.photoshop_resources)
        TIFFSetField(t, TIFFTAG_PHOTOSHOP, static_cast<std::uint32_t>(md.photoshop_resources->size()), md.photoshop_resources->data());
    if (md.image_source_data)
        TIFFSetField(t, TIFFTAG_IMAGESOURCEDATA, static_cast<std::uint32_t>(md.image_source_data->size()), md.image_source_data->data());
    Bytes strip;
    for (std::uint32_t y = 0; y < img.height; y += rps) {
        const std::uint32_t n = std::min(rps, img.height - y);
        strip.assign(img.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                     img.pixels.begin() + static_cast<std::ptrdiff_t>((y + n) * row));
        if (TIFFWriteEncodedStrip(t, y / rps, strip.data(), static_cast<tmsize_t>(strip.size())) < 0) {
            error = h.file.error;
            return false;
        }
    }
    if (!TIFFWriteDirectory(t)) {
        error = h.file.error;
        return false;
    }
    TIFFClose(t);
    h.tif = nullptr;
    return true;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

std::vector<std::pair<std::uint16_t, std::string>> tiff_text_tags(
    const std::vector<std::pair<std::string, std::string>>& text) {
    static constexpr std::pair<std::uint16_t, const char*> kText[] = {
        {270, "Description"}, {271, "Make"}, {272, "Model"}, {305, "Software"},
        {306, "DateTime"}, {315, "Artist"}, {33432, "Copyright"}};
    std::vector<std::pair<std::uint16_t, std::string>> out;
    for (const auto& [k, v] : text) {
        const bool ascii = std::all_of(v.begin(), v.end(), [](char c) { return c != 0 && static_cast<unsigned char>(c) < 128; });
        if (!ascii) continue;
        for (const auto& [tag, name] : kText)
            if (equals_ignore_case(k, name)) out.emplace_back(tag, v);
    }
    return out;
}

CodecResult<Bytes> encode_tiff(const ImageBuf& source, ColorModel model, SampleFormat sample,
                               const EncodeOptions& options) {
    if (sample == SampleFormat::F16) sample = SampleFormat::F32;
    const bool convert = source.model != model || source.sample != sample;
    const ImageBuf converted = convert ? convert_pixel_layout(source, model, sample) : ImageBuf{};
    const ImageBuf& img = convert ? converted : source;
    if (img.width == 0 || img.height == 0) return std::unexpected(CodecError::invalid("cannot encode an empty image"));
    WriteRequest r{&img, options.bigtiff, COMPRESSION_ADOBE_DEFLATE, 1, &options, nullptr, {}};
    switch (options.tiff_compression) {
        case 0: r.compression = COMPRESSION_NONE; break;
        case 1: r.compression = COMPRESSION_LZW; break;
        case 3: r.compression = COMPRESSION_PACKBITS; break;
        default: r.compression = COMPRESSION_ADOBE_DEFLATE; break;
    }
    if ((r.compression == COMPRESSION_LZW || r.compression == COMPRESSION_ADOBE_DEFLATE) && img.sample != SampleFormat::F32)
        r.predictor = PREDICTOR_HORIZONTAL;
    Bytes xmp;
    if (options.write_metadata && img.metadata.xmp) {
        xmp = xmp_reset_orientation(*img.metadata.xmp);
        r.xmp = &xmp;
    }
    if (options.write_metadata) r.texts = tiff_text_tags(img.metadata.text);
    if (!r.bigtiff) {
        std::uint64_t est = img.pixels.size() + 16 + img.pixels.size() / 1048576 * 16 + xmp.size();
        if (options.embed_icc_profile && img.icc_profile) est += img.icc_profile->size();
        if (img.metadata.photoshop_resources) est += img.metadata.photoshop_resources->size();
        if (img.metadata.image_source_data) est += img.metadata.image_source_data->size();
        for (const auto& tv : r.texts) est += tv.second.size();
        r.bigtiff = est / 1048576 >= 4095;
    }
    Bytes out;
    std::string error;
    if (write_file(r, out, error)) return out;
    if (!r.bigtiff && (error.find("Maximum TIFF file size exceeded") != std::string::npos ||
                       error.find("BigTIFF") != std::string::npos)) {
        r.bigtiff = true;
        error.clear();
        if (write_file(r, out, error)) return out;
    }
    return std::unexpected(CodecError::encode_failed(kTiff, error.empty() ? std::string("TIFF encoder error") : error));
}

}  // namespace lf::codecs
