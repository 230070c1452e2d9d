#include "codecs/image_backend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <gif_lib.h>
#include <stb/stb_image.h>

#include "codecs/pixel_layout.h"
#include "codecs/png_codec.h"
#include "codecs/try.h"
#include "codecs/web_encoders.h"

namespace lf::codecs {

namespace {

std::unexpected<CodecError> malformed(ImageFormat f, std::string t) { return std::unexpected(CodecError::malformed(f, std::move(t))); }

// The backend's own size gate, before the common limit check.
CodecResult<void> backend_limits(const DecodeLimits& limits, std::uint64_t w, std::uint64_t h) {
    if (w > limits.max_width || h > limits.max_height) return std::unexpected(CodecError::limit("Image size exceeds limit"));
    return {};
}

std::uint32_t le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t be32(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// --- GIF through giflib: the first image, drawn on a transparent canvas. ---

struct GifMem {
    std::span<const std::uint8_t> b;
    std::size_t pos = 0;
};

int gif_read(GifFileType* g, GifByteType* out, int n) {
    auto* m = static_cast<GifMem*>(g->UserData);
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), m->b.size() - m->pos);
    if (k) std::memcpy(out, m->b.data() + m->pos, k);
    m->pos += k;
    return static_cast<int>(k);
}

CodecResult<ImageBuf> decode_gif(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    constexpr auto F = ImageFormat::Gif;
    GifMem mem{bytes};
    int err = 0;
    GifFileType* g = DGifOpen(&mem, gif_read, &err);
    if (!g) return malformed(F, GifErrorString(err) ? GifErrorString(err) : "cannot open GIF");
    struct Close { GifFileType* g; ~Close() { int e; DGifCloseFile(g, &e); } } close{g};
    LF_CHECK(backend_limits(limits, static_cast<std::uint64_t>(std::max(0, g->SWidth)), static_cast<std::uint64_t>(std::max(0, g->SHeight))));
    const std::uint32_t W = static_cast<std::uint32_t>(std::max(0, g->SWidth)), H = static_cast<std::uint32_t>(std::max(0, g->SHeight));
    LF_CHECK(check_decode_limits(limits, W, H, 4));
    Bytes px(std::size_t{W} * H * 4, 0);
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(g, &type) == GIF_ERROR) return malformed(F, GifErrorString(g->Error));
        if (type == TERMINATE_RECORD_TYPE) return malformed(F, "the file holds no image");
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(g, &code, &ext) == GIF_ERROR) return malformed(F, GifErrorString(g->Error));
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
            while (ext) {
                if (DGifGetExtensionNext(g, &ext) == GIF_ERROR) return malformed(F, GifErrorString(g->Error));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(g) == GIF_ERROR) return malformed(F, GifErrorString(g->Error));
        const GifImageDesc& d = g->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
        if (!map) return malformed(F, "no colour table");
        if (d.Width <= 0 || d.Height <= 0) break;
        std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
        std::vector<int> rows(static_cast<std::size_t>(d.Height));
        if (d.Interlace) {
            static constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            std::size_t k = 0;
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < d.Height; y += step[pass]) rows[k++] = y;
        } else {
            for (int y = 0; y < d.Height; ++y) rows[static_cast<std::size_t>(y)] = y;
        }
        for (int i = 0; i < d.Height; ++i) {
            if (DGifGetLine(g, line.data(), d.Width) == GIF_ERROR) return malformed(F, GifErrorString(g->Error));
            const long y = d.Top + rows[static_cast<std::size_t>(i)];
            if (y < 0 || y >= static_cast<long>(H)) continue;
            for (int x = 0; x < d.Width; ++x) {
                const long cx = d.Left + x;
                if (cx < 0 || cx >= static_cast<long>(W)) continue;
                const int idx = line[static_cast<std::size_t>(x)];
                if (idx == transparent || idx >= map->ColorCount) continue;
                std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * W + static_cast<std::size_t>(cx)) * 4;
                p[0] = map->Colors[idx].Red;
                p[1] = map->Colors[idx].Green;
                p[2] = map->Colors[idx].Blue;
                p[3] = 255;
            }
        }
        break;
    }
    return ImageBuf::from_pixels(W, H, ColorModel::Rgba, SampleFormat::U8, std::move(px));
}

// --- BMP, TGA, Radiance HDR through stb_image. ---

CodecResult<ImageBuf> decode_stb(ImageFormat f, std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return malformed(f, "file too large");
    int w = 0, h = 0, comp = 0;
    const int len = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &comp))
        return malformed(f, stbi_failure_reason() ? stbi_failure_reason() : "unreadable header");
    LF_CHECK(backend_limits(limits, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)));
    const bool hdr = false;
    if (comp < 1 || comp > 4) return malformed(f, "unexpected channel count");
    const ColorModel models[] = {ColorModel::Gray, ColorModel::GrayA, ColorModel::Rgb, ColorModel::Rgba};
    const ColorModel model = models[comp - 1];
    const SampleFormat sample = hdr ? SampleFormat::F32 : SampleFormat::U8;
    LF_CHECK(check_decode_limits_for_layout(limits, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), model, sample));
    int ow, oh, oc;
    void* data = stbi_load_from_memory(bytes.data(), len, &ow, &oh, &oc, comp);
    if (!data) return malformed(f, stbi_failure_reason() ? stbi_failure_reason() : "decoding failed");
    const std::size_t n = std::size_t(ow) * std::size_t(oh) * channels(model) * sample_bytes(sample);
    Bytes px(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + n);
    stbi_image_free(data);
    if (ow != w || oh != h) return malformed(f, "The Image's dimensions are either too small or too large");
    return ImageBuf::from_pixels(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), model, sample, std::move(px));
}


// --- Radiance HDR, our own: stb_image loops forever on some cut files. ---

CodecResult<ImageBuf> decode_hdr(std::span<const std::uint8_t> b, const DecodeLimits& limits) {
    constexpr auto F = ImageFormat::Hdr;
    std::size_t p = 0;
    auto line = [&]() -> std::optional<std::string> {
        if (p >= b.size()) return std::nullopt;
        std::string l;
        while (p < b.size() && b[p] != '\n') l.push_back(static_cast<char>(b[p++]));
        if (p < b.size()) ++p;
        return l;
    };
    auto first = line();
    if (!first || (first->rfind("#?RADIANCE", 0) != 0 && first->rfind("#?RGBE", 0) != 0)) return malformed(F, "not a Radiance HDR file");
    for (;;) {
        auto l = line();
        if (!l) return malformed(F, "unexpected end of header");
        if (l->empty()) break;
        if (l->rfind("FORMAT=", 0) == 0 && *l != "FORMAT=32-bit_rle_rgbe")
            return std::unexpected(CodecError::unsupported(F, "only 32-bit_rle_rgbe is supported"));
    }
    auto res = line();
    if (!res) return malformed(F, "missing resolution line");
    char ys = 0, xs = 0;
    unsigned long h = 0, w = 0;
    char yc = 0, xc = 0;
    if (std::sscanf(res->c_str(), "%cY %lu %cX %lu", &ys, &h, &xs, &w) != 4 || (ys != '-' && ys != '+') || xs != '+')
        return std::unexpected(CodecError::unsupported(F, "unsupported resolution line"));
    (void)yc;
    (void)xc;
    if (w > 0xFFFFFFFFul || h > 0xFFFFFFFFul) return malformed(F, "image too large");
    LF_CHECK(backend_limits(limits, w, h));
    LF_CHECK(check_decode_limits_for_layout(limits, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                            ColorModel::Rgb, SampleFormat::F32));
    std::vector<float> out(static_cast<std::size_t>(w) * h * 3);
    std::vector<std::array<std::uint8_t, 4>> row(w);
    auto need = [&](std::size_t n) { return b.size() - p >= n; };
    for (unsigned long y = 0; y < h; ++y) {
        if (w >= 8 && w < 32768 && need(4) && b[p] == 2 && b[p + 1] == 2 && ((b[p + 2] << 8) | b[p + 3]) == static_cast<int>(w)) {
            p += 4;
            for (int c = 0; c < 4; ++c) {
                unsigned long x = 0;
                while (x < w) {
                    if (!need(1)) return malformed(F, "unexpected end of data");
                    unsigned n = b[p++];
                    if (n > 128) {
                        n -= 128;
                        if (!need(1) || x + n > w) return malformed(F, "bad run-length data");
                        const std::uint8_t v = b[p++];
                        for (unsigned i = 0; i < n; ++i) row[x++][c] = v;
                    } else {
                        if (n == 0 || !need(n) || x + n > w) return malformed(F, "bad run-length data");
                        for (unsigned i = 0; i < n; ++i) row[x++][c] = b[p++];
                    }
                }
            }
        } else {
            // Flat pixels, with the old run-length form (1, 1, 1, count).
            unsigned long x = 0;
            int shift = 0;
            while (x < w) {
                if (!need(4)) return malformed(F, "unexpected end of data");
                const std::array<std::uint8_t, 4> px{b[p], b[p + 1], b[p + 2], b[p + 3]};
                p += 4;
                if (px[0] == 1 && px[1] == 1 && px[2] == 1) {
                    if (x == 0) return malformed(F, "bad run-length data");
                    const unsigned long n = static_cast<unsigned long>(px[3]) << shift;
                    if (x + n > w || shift > 24) return malformed(F, "bad run-length data");
                    for (unsigned long i = 0; i < n; ++i, ++x) row[x] = row[x - 1];
                    shift += 8;
                } else {
                    row[x++] = px;
                    shift = 0;
                }
            }
        }
        const unsigned long oy = ys == '-' ? y : h - 1 - y;
        float* o = out.data() + oy * w * 3;
        for (unsigned long x = 0; x < w; ++x) {
            const auto& e = row[x];
            const float f = e[3] ? std::ldexp(1.0f, static_cast<int>(e[3]) - 136) : 0.0f;
            o[3 * x] = e[0] * f;
            o[3 * x + 1] = e[1] * f;
            o[3 * x + 2] = e[2] * f;
        }
    }
    return ImageBuf::from_f32_samples(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), ColorModel::Rgb, out);
}

}  // namespace

// --- QOI, our own. ---

CodecResult<ImageBuf> decode_qoi(std::span<const std::uint8_t> b, const DecodeLimits& limits) {
    constexpr auto F = ImageFormat::Qoi;
    if (b.size() < 14 || std::memcmp(b.data(), "qoif", 4) != 0) return malformed(F, "not a QOI file");
    const std::uint32_t w = be32(&b[4]), h = be32(&b[8]);
    const std::uint8_t ch = b[12];
    if (ch != 3 && ch != 4) return malformed(F, fmt::format("invalid channel count {}", ch));
    if (b[13] > 1) return malformed(F, "invalid colour space");
    LF_CHECK(backend_limits(limits, w, h));
    LF_CHECK(check_decode_limits(limits, w, h, ch));
    const std::uint64_t n = std::uint64_t{w} * h;
    Bytes px(n * ch);
    std::array<std::array<std::uint8_t, 4>, 64> index{};
    std::array<std::uint8_t, 4> c{0, 0, 0, 255};
    std::size_t p = 14;
    const std::size_t end = b.size() >= 8 ? b.size() - 8 : 0;  // the 8-byte end marker
    std::uint32_t run = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (run > 0) {
            --run;
        } else {
            if (p >= end) return malformed(F, "unexpected end of data");
            const std::uint8_t t = b[p++];
            if (t == 0xFE) {
                if (p + 3 > end) return malformed(F, "unexpected end of data");
                c[0] = b[p]; c[1] = b[p + 1]; c[2] = b[p + 2];
                p += 3;
            } else if (t == 0xFF) {
                if (p + 4 > end) return malformed(F, "unexpected end of data");
                c = {b[p], b[p + 1], b[p + 2], b[p + 3]};
                p += 4;
            } else if ((t & 0xC0) == 0x00) {
                c = index[t];
            } else if ((t & 0xC0) == 0x40) {
                c[0] = static_cast<std::uint8_t>(c[0] + ((t >> 4) & 3) - 2);
                c[1] = static_cast<std::uint8_t>(c[1] + ((t >> 2) & 3) - 2);
                c[2] = static_cast<std::uint8_t>(c[2] + (t & 3) - 2);
            } else if ((t & 0xC0) == 0x80) {
                if (p >= end) return malformed(F, "unexpected end of data");
                const int dg = (t & 0x3F) - 32;
                const std::uint8_t b2 = b[p++];
                c[0] = static_cast<std::uint8_t>(c[0] + dg - 8 + ((b2 >> 4) & 15));
                c[1] = static_cast<std::uint8_t>(c[1] + dg);
                c[2] = static_cast<std::uint8_t>(c[2] + dg - 8 + (b2 & 15));
            } else {
                run = t & 0x3F;
            }
            index[(c[0] * 3 + c[1] * 5 + c[2] * 7 + c[3] * 11) % 64] = c;
        }
        std::memcpy(px.data() + i * ch, c.data(), ch);
    }
    return ImageBuf::from_pixels(w, h, ch == 4 ? ColorModel::Rgba : ColorModel::Rgb, SampleFormat::U8, std::move(px));
}

CodecResult<Bytes> encode_qoi(const ImageBuf& img) {
    const unsigned ch = img.model == ColorModel::Rgba ? 4 : 3;
    Bytes out{'q', 'o', 'i', 'f'};
    for (std::uint32_t v : {img.width, img.height})
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    out.push_back(static_cast<std::uint8_t>(ch));
    out.push_back(0);
    std::array<std::array<std::uint8_t, 4>, 64> index{};
    std::array<std::uint8_t, 4> prev{0, 0, 0, 255}, c{0, 0, 0, 255};
    const std::uint64_t n = std::uint64_t{img.width} * img.height;
    std::uint32_t run = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        std::memcpy(c.data(), img.pixels.data() + i * ch, ch);
        if (c == prev) {
            if (++run == 62) {
                out.push_back(static_cast<std::uint8_t>(0xC0 | (run - 1)));
                run = 0;
            }
            continue;
        }
        if (run) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | (run - 1)));
            run = 0;
        }
        const int h = (c[0] * 3 + c[1] * 5 + c[2] * 7 + c[3] * 11) % 64;
        if (index[h] == c) {
            out.push_back(static_cast<std::uint8_t>(h));
        } else {
            index[h] = c;
            if (c[3] == prev[3]) {
                const int dr = static_cast<std::int8_t>(c[0] - prev[0]), dg = static_cast<std::int8_t>(c[1] - prev[1]),
                          db = static_cast<std::int8_t>(c[2] - prev[2]);
                const int dr_dg = dr - dg, db_dg = db - dg;
                if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
                    out.push_back(static_cast<std::uint8_t>(0x40 | ((dr + 2) << 4) | ((dg + 2) << 2) | (db + 2)));
                } else if (dg >= -32 && dg <= 31 && dr_dg >= -8 && dr_dg <= 7 && db_dg >= -8 && db_dg <= 7) {
                    out.push_back(static_cast<std::uint8_t>(0x80 | (dg + 32)));
                    out.push_back(static_cast<std::uint8_t>(((dr_dg + 8) << 4) | (db_dg + 8)));
                } else {
                    out.insert(out.end(), {0xFE, c[0], c[1], c[2]});
                }
            } else {
                out.insert(out.end(), {0xFF, c[0], c[1], c[2], c[3]});
            }
        }
        prev = c;
    }
    if (run) out.push_back(static_cast<std::uint8_t>(0xC0 | (run - 1)));
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    return out;
}

// --- ICO: the largest entry; PNG entries through the PNG front-end. ---

CodecResult<ImageBuf> decode_ico(std::span<const std::uint8_t> b, const DecodeLimits& limits) {
    constexpr auto F = ImageFormat::Ico;
    if (b.size() < 6 || le16(&b[0]) != 0 || (le16(&b[2]) != 1 && le16(&b[2]) != 2)) return malformed(F, "not an ICO file");
    const std::size_t count = le16(&b[4]);
    if (count == 0 || b.size() < 6 + 16 * count) return malformed(F, "icon directory cut off");
    std::size_t best = 0;
    std::uint64_t best_score = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &b[6 + 16 * i];
        const std::uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bpp = le16(e + 6);
        const std::uint64_t score = (w * h) << 8 | std::min<std::uint64_t>(bpp, 255);
        if (score > best_score) {
            best_score = score;
            best = i;
        }
    }
    const std::uint8_t* e = &b[6 + 16 * best];
    const std::uint32_t size = le32(e + 8), offset = le32(e + 12);
    if (offset > b.size() || b.size() - offset < size) return malformed(F, "icon data lies past the end of the file");
    const auto data = b.subspan(offset, size);
    if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        auto img = decode_png(data, limits);
        if (!img && img.error().kind == CodecError::Kind::Malformed) img.error().format = F;
        return img;
    }
    // A DIB without its file header: height counts the XOR image and the AND mask.
    if (data.size() < 40) return malformed(F, "icon bitmap header cut off");
    const std::uint32_t hdr = le32(&data[0]);
    const std::int32_t iw = static_cast<std::int32_t>(le32(&data[4])), ih2 = static_cast<std::int32_t>(le32(&data[8]));
    const std::uint16_t bpp = le16(&data[14]);
    const std::uint32_t compression = le32(&data[16]);
    if (hdr < 40 || hdr > data.size() || iw <= 0 || ih2 <= 0 || compression != 0)
        return malformed(F, "unsupported icon bitmap");
    const std::uint32_t W = static_cast<std::uint32_t>(iw), H = static_cast<std::uint32_t>(ih2) / 2;
    LF_CHECK(backend_limits(limits, W, H));
    LF_CHECK(check_decode_limits(limits, W, H, 4));
    std::uint32_t colours = le32(&data[32]);
    if (bpp <= 8 && colours == 0) colours = 1u << bpp;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return malformed(F, fmt::format("{}-bit icon bitmaps are not supported", bpp));
    const std::size_t pal_at = hdr;
    const std::size_t pal_size = bpp <= 8 ? std::size_t{colours} * 4 : 0;
    const std::size_t xor_stride = ((std::size_t{W} * bpp + 31) / 32) * 4;
    const std::size_t and_stride = ((std::size_t{W} + 31) / 32) * 4;
    const std::size_t xor_at = pal_at + pal_size;
    const std::size_t and_at = xor_at + xor_stride * H;
    if (xor_at > data.size() || (data.size() - xor_at) / xor_stride < H) return malformed(F, "icon bitmap cut off");
    const bool has_mask = bpp != 32 && and_at <= data.size() && (data.size() - and_at) / and_stride >= H;
    Bytes px(std::size_t{W} * H * 4);
    for (std::uint32_t y = 0; y < H; ++y) {
        const std::uint8_t* row = data.data() + xor_at + std::size_t{H - 1 - y} * xor_stride;
        const std::uint8_t* mask = has_mask ? data.data() + and_at + std::size_t{H - 1 - y} * and_stride : nullptr;
        for (std::uint32_t x = 0; x < W; ++x) {
            std::uint8_t* o = px.data() + (std::size_t{y} * W + x) * 4;
            if (bpp == 32) {
                o[0] = row[4 * x + 2]; o[1] = row[4 * x + 1]; o[2] = row[4 * x]; o[3] = row[4 * x + 3];
            } else if (bpp == 24) {
                o[0] = row[3 * x + 2]; o[1] = row[3 * x + 1]; o[2] = row[3 * x]; o[3] = 255;
            } else {
                const std::uint32_t bit = x * bpp;
                const std::uint32_t idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (idx < colours && pal_at + idx * 4 + 3 < data.size()) {
                    const std::uint8_t* c = data.data() + pal_at + idx * 4;
                    o[0] = c[2]; o[1] = c[1]; o[2] = c[0];
                } else {
                    o[0] = o[1] = o[2] = 0;
                }
                o[3] = 255;
            }
            if (mask && (mask[x / 8] >> (7 - x % 8)) & 1) o[3] = 0;
        }
    }
    return ImageBuf::from_pixels(W, H, ColorModel::Rgba, SampleFormat::U8, std::move(px));
}

std::optional<DecodeNote> count_gif_frames(std::span<const std::uint8_t> b) {
    if (b.size() <= 10) return std::nullopt;
    const std::uint8_t packed = b[10];
    std::uint64_t pos;
    if (packed & 0x80) {
        pos = 13 + 3 * (std::uint64_t{1} << ((packed & 7) + 1));
        if (pos >= b.size()) return std::nullopt;
    } else {
        if (b.size() <= 13) return std::nullopt;
        pos = 13;
    }
    std::uint32_t count = 0;
    bool complete = false;
    auto sub_blocks = [&](std::uint64_t s) -> std::optional<std::uint64_t> {
        while (s < b.size()) {
            const std::uint64_t next = s + b[s] + 1;
            if (b[s] == 0) return next < b.size() ? std::optional(next) : std::nullopt;
            s = next;
        }
        return std::nullopt;
    };
    while (pos < b.size()) {
        const std::uint8_t t = b[pos];
        std::optional<std::uint64_t> next;
        if (t == 0x21) {
            next = sub_blocks(pos + 2);
        } else if (t == 0x2C) {
            if (count < 0xFFFFFFFFu) ++count;
            if (pos + 9 >= b.size()) break;
            const std::uint8_t q = b[pos + 9];
            const std::uint64_t table = (q & 0x80) ? 3 * (std::uint64_t{1} << ((q & 7) + 1)) : 0;
            next = sub_blocks(pos + 11 + table);
        } else if (t == 0x3B) {
            complete = true;
            break;
        } else {
            break;
        }
        if (!next) break;
        pos = *next;
    }
    if (count < 2) return std::nullopt;
    return DecodeNote::first_frame_only(complete ? std::optional(count) : std::nullopt);
}

CodecResult<ImageBuf> decode_with_image_backend(ImageFormat format, std::span<const std::uint8_t> bytes,
                                                const DecodeLimits& limits) {
    switch (format) {
        case ImageFormat::Gif: {
            auto img = decode_gif(bytes, limits);
            if (img)
                if (auto note = count_gif_frames(bytes)) img->notes.push_back(*note);
            return img;
        }
        case ImageFormat::Bmp:
        case ImageFormat::Tga: return decode_stb(format, bytes, limits);
        case ImageFormat::Hdr: return decode_hdr(bytes, limits);
        case ImageFormat::Ico: return decode_ico(bytes, limits);
        case ImageFormat::Qoi: return decode_qoi(bytes, limits);
        default: return std::unexpected(CodecError::unsupported(format, "not handled by image backend"));
    }
}

// ---------------------------------------------------------------------------
// Writers

namespace {

void put16(Bytes& o, std::uint32_t v) { o.push_back(static_cast<std::uint8_t>(v)); o.push_back(static_cast<std::uint8_t>(v >> 8)); }
void put32(Bytes& o, std::uint32_t v) { for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i))); }

Bytes encode_bmp(const ImageBuf& img) {
    const bool alpha = img.model == ColorModel::Rgba;
    const unsigned bpp = alpha ? 32 : 24;
    const std::size_t stride = ((std::size_t{img.width} * bpp + 31) / 32) * 4;
    const std::size_t header = alpha ? 14 + 108 : 14 + 40;
    const std::size_t size = header + stride * img.height;
    Bytes o;
    o.reserve(size);
    o.insert(o.end(), {'B', 'M'});
    put32(o, static_cast<std::uint32_t>(std::min<std::size_t>(size, 0xFFFFFFFF)));
    put32(o, 0);
    put32(o, static_cast<std::uint32_t>(header));
    put32(o, alpha ? 108 : 40);
    put32(o, img.width);
    put32(o, img.height);  // bottom-up
    put16(o, 1);
    put16(o, bpp);
    put32(o, alpha ? 3 : 0);  // BI_BITFIELDS for the alpha form
    put32(o, static_cast<std::uint32_t>(std::min<std::size_t>(stride * img.height, 0xFFFFFFFF)));
    put32(o, 2835);
    put32(o, 2835);
    put32(o, 0);
    put32(o, 0);
    if (alpha) {
        put32(o, 0x00FF0000);
        put32(o, 0x0000FF00);
        put32(o, 0x000000FF);
        put32(o, 0xFF000000);
        put32(o, 0x73524742);  // 'sRGB'
        o.insert(o.end(), 48, 0);
    }
    const unsigned ch = alpha ? 4 : 3;
    for (std::uint32_t yy = img.height; yy-- > 0;) {
        const std::uint8_t* row = img.pixels.data() + std::size_t{yy} * img.width * ch;
        const std::size_t at = o.size();
        for (std::uint32_t x = 0; x < img.width; ++x) {
            const std::uint8_t* p = row + std::size_t{x} * ch;
            o.push_back(p[2]);
            o.push_back(p[1]);
            o.push_back(p[0]);
            if (alpha) o.push_back(p[3]);
        }
        o.resize(at + stride, 0);
    }
    return o;
}

// Run-length TGA, top-left origin.
Bytes encode_tga(const ImageBuf& img) {
    const unsigned ch = channels(img.model);
    const bool grey = family(img.model) == 0;
    Bytes o(18, 0);
    o[2] = grey ? 11 : 10;
    o[12] = static_cast<std::uint8_t>(img.width);
    o[13] = static_cast<std::uint8_t>(img.width >> 8);
    o[14] = static_cast<std::uint8_t>(img.height);
    o[15] = static_cast<std::uint8_t>(img.height >> 8);
    o[16] = static_cast<std::uint8_t>(ch * 8);
    o[17] = static_cast<std::uint8_t>(0x20 | (has_alpha(img.model) ? 8 : 0));
    auto pixel = [&](const std::uint8_t* p, Bytes& out) {
        if (grey) {
            out.insert(out.end(), p, p + ch);
        } else {
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            if (ch == 4) out.push_back(p[3]);
        }
    };
    for (std::uint32_t y = 0; y < img.height; ++y) {
        const std::uint8_t* row = img.pixels.data() + std::size_t{y} * img.width * ch;
        std::uint32_t x = 0;
        while (x < img.width) {
            std::uint32_t run = 1;
            while (x + run < img.width && run < 128 && std::memcmp(row + (x + run) * ch, row + x * ch, ch) == 0) ++run;
            if (run > 1) {
                o.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
                pixel(row + x * ch, o);
                x += run;
                continue;
            }
            std::uint32_t raw = 1;
            while (x + raw < img.width && raw < 128 &&
                   !(x + raw + 1 < img.width && std::memcmp(row + (x + raw) * ch, row + (x + raw + 1) * ch, ch) == 0))
                ++raw;
            o.push_back(static_cast<std::uint8_t>(raw - 1));
            for (std::uint32_t i = 0; i < raw; ++i) pixel(row + (x + i) * ch, o);
            x += raw;
        }
    }
    o.insert(o.end(), 8, 0);
    const char footer[] = "TRUEVISION-XFILE.";
    o.insert(o.end(), footer, footer + 18);
    return o;
}

// Radiance RGBE, new-style run-length scanlines where the width allows.
Bytes encode_hdr(const ImageBuf& img) {
    const std::string head = fmt::format("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y {} +X {}\n", img.height, img.width);
    Bytes o(head.begin(), head.end());
    const float* f = reinterpret_cast<const float*>(img.pixels.data());
    std::vector<std::array<std::uint8_t, 4>> row(img.width);
    for (std::uint32_t y = 0; y < img.height; ++y) {
        for (std::uint32_t x = 0; x < img.width; ++x) {
            const float* p = f + (std::size_t{y} * img.width + x) * 3;
            float r = p[0], g = p[1], b = p[2];
            if (!(r > 0)) r = 0;
            if (!(g > 0)) g = 0;
            if (!(b > 0)) b = 0;
            const float m = std::max({r, g, b});
            if (m < 1e-32f || !std::isfinite(m)) {
                row[x] = {0, 0, 0, 0};
            } else {
                int e;
                const float scale = std::frexp(m, &e) * 256.0f / m;
                row[x] = {static_cast<std::uint8_t>(r * scale), static_cast<std::uint8_t>(g * scale),
                          static_cast<std::uint8_t>(b * scale), static_cast<std::uint8_t>(e + 128)};
            }
        }
        if (img.width < 8 || img.width > 0x7FFF) {
            for (const auto& c : row) o.insert(o.end(), c.begin(), c.end());
            continue;
        }
        o.insert(o.end(), {2, 2, static_cast<std::uint8_t>(img.width >> 8), static_cast<std::uint8_t>(img.width & 0xFF)});
        for (int c = 0; c < 4; ++c) {
            std::uint32_t x = 0;
            while (x < img.width) {
                std::uint32_t run = 1;
                while (x + run < img.width && run < 127 && row[x + run][c] == row[x][c]) ++run;
                if (run >= 3) {
                    o.push_back(static_cast<std::uint8_t>(128 + run));
                    o.push_back(row[x][c]);
                    x += run;
                    continue;
                }
                std::uint32_t n = 0;
                while (x + n < img.width && n < 128) {
                    if (x + n + 2 < img.width && row[x + n][c] == row[x + n + 1][c] && row[x + n][c] == row[x + n + 2][c]) break;
                    ++n;
                }
                o.push_back(static_cast<std::uint8_t>(n));
                for (std::uint32_t i = 0; i < n; ++i) o.push_back(row[x + i][c]);
                x += n;
            }
        }
    }
    return o;
}

CodecResult<Bytes> encode_ico(const ImageBuf& img) {
    EncodeOptions opt;
    opt.write_metadata = false;
    opt.embed_icc_profile = false;
    LF_TRY(png, encode_png(img, ColorModel::Rgba, SampleFormat::U8, opt));
    Bytes o;
    put16(o, 0);
    put16(o, 1);
    put16(o, 1);
    o.push_back(static_cast<std::uint8_t>(img.width >= 256 ? 0 : img.width));
    o.push_back(static_cast<std::uint8_t>(img.height >= 256 ? 0 : img.height));
    o.push_back(0);
    o.push_back(0);
    put16(o, 1);
    put16(o, 32);
    put32(o, static_cast<std::uint32_t>(png.size()));
    put32(o, 22);
    o.insert(o.end(), png.begin(), png.end());
    return o;
}

// Median cut over a 5-bit-per-channel histogram of the opaque pixels; pixels
// with alpha below 128 take a transparent entry.
CodecResult<Bytes> encode_gif_quantised(const ImageBuf& img) {
    const std::size_t n = std::size_t{img.width} * img.height;
    const std::uint8_t* p = img.pixels.data();
    bool any_transparent = false;
    // Exact palette when the image has few colours.
    std::vector<std::uint32_t> colours;
    bool small = true;
    {
        std::vector<std::uint32_t> seen;
        for (std::size_t i = 0; i < n && small; ++i) {
            if (p[4 * i + 3] < 128) {
                any_transparent = true;
                continue;
            }
            const std::uint32_t c = p[4 * i] << 16 | p[4 * i + 1] << 8 | p[4 * i + 2];
            if (std::find(seen.end() - std::min<std::ptrdiff_t>(seen.size(), 8), seen.end(), c) != seen.end()) continue;
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                seen.push_back(c);
                if (seen.size() > 255) small = false;
            }
        }
        if (small) colours = std::move(seen);
        for (std::size_t i = 0; i < n && !any_transparent; ++i) any_transparent = p[4 * i + 3] < 128;
    }
    std::vector<std::array<std::uint8_t, 3>> pal;
    std::vector<std::uint16_t> lut;  // 5-bit RGB → palette index
    const bool exact = small;
    if (exact) {
        std::sort(colours.begin(), colours.end());
        for (auto c : colours) pal.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    } else {
        std::vector<std::uint32_t> hist(32768, 0);
        for (std::size_t i = 0; i < n; ++i)
            if (p[4 * i + 3] >= 128) ++hist[(p[4 * i] >> 3) << 10 | (p[4 * i + 1] >> 3) << 5 | (p[4 * i + 2] >> 3)];
        std::vector<std::uint16_t> cells;
        for (std::uint32_t c = 0; c < 32768; ++c)
            if (hist[c]) cells.push_back(static_cast<std::uint16_t>(c));
        struct Box { std::size_t begin, end; };
        std::vector<Box> boxes{{0, cells.size()}};
        const std::size_t target = any_transparent ? 255 : 256;
        auto channel = [](std::uint16_t c, int k) { return (c >> (10 - 5 * k)) & 31; };
        while (boxes.size() < target) {
            // Split the box with the widest channel range (ties: first box).
            std::size_t best = boxes.size();
            int best_range = 0, best_k = 0;
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                if (boxes[b].end - boxes[b].begin < 2) continue;
                for (int k = 0; k < 3; ++k) {
                    int lo = 31, hi = 0;
                    for (std::size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
                        lo = std::min(lo, channel(cells[i], k));
                        hi = std::max(hi, channel(cells[i], k));
                    }
                    if (hi - lo > best_range) { best_range = hi - lo; best = b; best_k = k; }
                }
            }
            if (best == boxes.size()) break;
            Box box = boxes[best];
            std::stable_sort(cells.begin() + static_cast<std::ptrdiff_t>(box.begin), cells.begin() + static_cast<std::ptrdiff_t>(box.end),
                             [&](std::uint16_t a, std::uint16_t c) { return channel(a, best_k) < channel(c, best_k); });
            std::uint64_t total = 0, acc = 0;
            for (std::size_t i = box.begin; i < box.end; ++i) total += hist[cells[i]];
            std::size_t split = box.begin + 1;
            for (std::size_t i = box.begin; i < box.end - 1; ++i) {
                acc += hist[cells[i]];
                split = i + 1;
                if (acc * 2 >= total) break;
            }
            boxes[best] = {box.begin, split};
            boxes.push_back({split, box.end});
        }
        for (const auto& box : boxes) {
            std::uint64_t sum[3] = {0, 0, 0}, w = 0;
            for (std::size_t i = box.begin; i < box.end; ++i) {
                for (int k = 0; k < 3; ++k) sum[k] += std::uint64_t(hist[cells[i]]) * (channel(cells[i], k) * 8 + 4);
                w += hist[cells[i]];
            }
            pal.push_back({static_cast<std::uint8_t>(sum[0] / w), static_cast<std::uint8_t>(sum[1] / w), static_cast<std::uint8_t>(sum[2] / w)});
        }
        lut.resize(32768);
        for (std::uint32_t c = 0; c < 32768; ++c) {
            const int r = static_cast<int>((c >> 10) * 8 + 4), g = static_cast<int>(((c >> 5) & 31) * 8 + 4), b = static_cast<int>((c & 31) * 8 + 4);
            int best = 0, bd = INT32_MAX;
            for (std::size_t i = 0; i < pal.size(); ++i) {
                const int dr = r - pal[i][0], dg = g - pal[i][1], db = b - pal[i][2];
                const int d = dr * dr + dg * dg + db * db;
                if (d < bd) { bd = d; best = static_cast<int>(i); }
            }
            lut[c] = static_cast<std::uint16_t>(best);
        }
    }
    if (pal.empty()) pal.push_back({0, 0, 0});
    const std::uint8_t transparent_index = static_cast<std::uint8_t>(pal.size());
    Bytes palette;
    for (const auto& c : pal) palette.insert(palette.end(), c.begin(), c.end());
    if (any_transparent) palette.insert(palette.end(), {0, 0, 0});
    Bytes indices(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* q = p + 4 * i;
        if (q[3] < 128) {
            indices[i] = transparent_index;
        } else if (exact) {
            const std::uint32_t c = q[0] << 16 | q[1] << 8 | q[2];
            indices[i] = static_cast<std::uint8_t>(std::lower_bound(colours.begin(), colours.end(), c) - colours.begin());
        } else {
            indices[i] = static_cast<std::uint8_t>(lut[(q[0] >> 3) << 10 | (q[1] >> 3) << 5 | (q[2] >> 3)]);
        }
    }
    return encode_gif(img.width, img.height, indices, palette, any_transparent, transparent_index, false);
}

}  // namespace

CodecResult<Bytes> encode_with_image_backend(const ImageBuf& img, ImageFormat format) {
    const bool ok_layout = img.sample == SampleFormat::U8
                               ? (img.model == ColorModel::Gray || img.model == ColorModel::GrayA ||
                                  img.model == ColorModel::Rgb || img.model == ColorModel::Rgba)
                               : img.sample == SampleFormat::F32 && (img.model == ColorModel::Rgb || img.model == ColorModel::Rgba);
    if (!ok_layout)
        return std::unexpected(CodecError::invalid(fmt::format("no pixel type for {} {}", model_name(img.model), sample_name(img.sample))));
    if (img.pixels.size() < std::uint64_t{img.width} * img.height * pixel_bytes(img.model, img.sample))
        return std::unexpected(CodecError::invalid("buffer size mismatch"));
    switch (format) {
        case ImageFormat::Gif: return encode_gif_quantised(img);
        case ImageFormat::Bmp: return encode_bmp(img);
        case ImageFormat::Tga:
            if (img.width > 65535 || img.height > 65535)
                return std::unexpected(CodecError::encode_failed(format, "TGA dimensions are limited to 65535"));
            return encode_tga(img);
        case ImageFormat::Ico: return encode_ico(img);
        case ImageFormat::Qoi: return encode_qoi(img);
        case ImageFormat::Hdr: return encode_hdr(img);
        default: return std::unexpected(CodecError::unsupported(format, "not handled by image backend"));
    }
}

}  // namespace lf::codecs
