#include "codecs/deep_exr.h"

#include <ImfChannelList.h>
#include <ImfCompression.h>
#include <ImfHeader.h>
#include <ImfPartType.h>
#include <ImfTileDescription.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <zlib.h>

#include "codecs/half.h"
#include "codecs/try.h"

namespace lf::codecs {

namespace {

constexpr ImageFormat kExr = ImageFormat::OpenExr;
std::unexpected<CodecError> bad(std::string t) { return std::unexpected(CodecError::malformed(kExr, std::move(t))); }

struct DeepCursor {
    std::span<const std::uint8_t> b;
    std::uint64_t pos = 0;
    CodecResult<std::span<const std::uint8_t>> read_bytes(std::uint64_t n, std::string_view what) {
        if (pos > b.size() || b.size() - pos < n) {
            pos = b.size();
            return bad(fmt::format("truncated file while reading {}", what));
        }
        auto s = b.subspan(pos, n);
        pos += n;
        return s;
    }
    CodecResult<std::int32_t> read_i32() {
        LF_TRY(s, read_bytes(4, "an i32"));
        return static_cast<std::int32_t>(s[0] | (s[1] << 8) | (s[2] << 16) | (std::uint32_t{s[3]} << 24));
    }
    CodecResult<std::uint64_t> read_u64() {
        LF_TRY(s, read_bytes(8, "a u64"));
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | s[static_cast<std::size_t>(i)];
        return v;
    }
    CodecResult<void> seek(std::uint64_t off) {
        if (off > b.size()) return bad(fmt::format("chunk offset {} points past the end of the file", off));
        pos = off;
        return {};
    }
};

// Byte position just after the header section (single or multi-part).
CodecResult<std::uint64_t> header_section_end(std::span<const std::uint8_t> b, bool multipart) {
    std::uint64_t p = 8;
    auto cstr = [&]() -> CodecResult<std::uint64_t> {
        const std::uint64_t start = p;
        while (p < b.size() && b[p] != 0) ++p;
        if (p >= b.size()) return bad("truncated file while reading the header");
        ++p;
        return p - start - 1;
    };
    for (;;) {
        // One header: attributes until an empty name.
        bool empty_header = true;
        for (;;) {
            LF_TRY(name_len, cstr());
            if (name_len == 0) break;
            empty_header = false;
            LF_TRY(type_len, cstr());
            (void)type_len;
            if (b.size() - p < 4) return bad("truncated file while reading an i32");
            const std::uint32_t size = b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (std::uint32_t{b[p + 3]} << 24);
            p += 4;
            if (b.size() - p < size) return bad("truncated file while reading the header");
            p += size;
        }
        if (!multipart || empty_header) return p;
    }
}

const char* compression_name(int c) {
    switch (c) {
        case Imf::ZIP_COMPRESSION: return "ZIP16";
        case Imf::PIZ_COMPRESSION: return "PIZ";
        case Imf::PXR24_COMPRESSION: return "PXR24";
        case Imf::B44_COMPRESSION: return "B44";
        case Imf::B44A_COMPRESSION: return "B44A";
        case Imf::DWAA_COMPRESSION: return "DWAA";
        case Imf::DWAB_COMPRESSION: return "DWAB";
        default: return "unknown";
    }
}

void predictor_and_interleave(Bytes& d) {
    for (std::size_t i = 1; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(d[i - 1] + d[i] - 128);
    const std::size_t n = d.size(), h = n - n / 2;
    Bytes r(n);
    for (std::size_t k = 0; k < n / 2; ++k) {
        r[2 * k] = d[k];
        r[2 * k + 1] = d[h + k];
    }
    if (n % 2) r[n - 1] = d[h - 1];
    d = std::move(r);
}

struct DeepChunk {
    std::vector<std::uint64_t> pixels;
    std::vector<std::uint32_t> prefix;
    std::uint64_t width;
    std::uint64_t offset;
    std::uint64_t packed, unpacked;
};

bool total_less(float a, float b) {
    auto key = [](float f) {
        std::int32_t i = std::bit_cast<std::int32_t>(f);
        return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
    };
    return key(a) < key(b);
}

}  // namespace

CodecResult<Bytes> decompress_deep_block(int compression, std::span<const std::uint8_t> packed,
                                         std::uint64_t expected, std::string_view what) {
    if (packed.size() == expected) return Bytes(packed.begin(), packed.end());
    Bytes out;
    if (compression == Imf::NO_COMPRESSION)
        return bad(fmt::format("{}: expected {} uncompressed bytes, found {}", what, expected, packed.size()));
    if (compression == Imf::RLE_COMPRESSION) {
        out.reserve(std::min<std::uint64_t>(expected, 1048576));
        std::size_t i = 0;
        while (i < packed.size()) {
            const int n = static_cast<std::int8_t>(packed[i++]);
            if (n >= 0) {
                if (out.size() + static_cast<std::uint64_t>(n) + 1 > expected) return bad(fmt::format("{}: RLE data expands past {} bytes", what, expected));
                if (i >= packed.size()) return bad(fmt::format("{}: RLE run points past the compressed data", what));
                out.insert(out.end(), static_cast<std::size_t>(n) + 1, packed[i++]);
            } else {
                if (out.size() + static_cast<std::uint64_t>(-n) > expected) return bad(fmt::format("{}: RLE data expands past {} bytes", what, expected));
                if (packed.size() - i < static_cast<std::size_t>(-n)) return bad(fmt::format("{}: RLE run points past the compressed data", what));
                out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(i), packed.begin() + static_cast<std::ptrdiff_t>(i) - n);
                i += static_cast<std::size_t>(-n);
            }
        }
        if (out.size() != expected) return bad(fmt::format("{}: RLE data expands to {} bytes, expected {}", what, out.size(), expected));
    } else if (compression == Imf::ZIPS_COMPRESSION) {
        out.resize(std::min<std::uint64_t>(expected, 1048576));
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return bad(fmt::format("{}: zlib data is malformed", what));
        z.next_in = const_cast<Bytef*>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        std::uint64_t have = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            if (have == out.size()) {
                if (out.size() > expected) break;
                out.resize(std::min<std::uint64_t>(expected + 1, out.size() * 2 + 1));
            }
            z.next_out = out.data() + have;
            z.avail_out = static_cast<uInt>(std::min<std::uint64_t>(out.size() - have, UINT32_MAX));
            const uInt before = z.avail_out;
            rc = inflate(&z, Z_NO_FLUSH);
            have += before - z.avail_out;
            if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
            if (rc == Z_BUF_ERROR) rc = Z_OK;
        }
        inflateEnd(&z);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return bad(fmt::format("{}: zlib data is malformed", what));
        out.resize(have);
        if (out.size() != expected) return bad(fmt::format("{}: zlib data expands to {} bytes, expected {}", what, out.size(), expected));
    } else {
        return std::unexpected(CodecError::unsupported(
            kExr, fmt::format("deep data with {} compression (NONE, RLE and ZIPS are supported)", compression_name(compression))));
    }
    predictor_and_interleave(out);
    return out;
}

CodecResult<ImageBuf> decode_deep_exr(std::span<const std::uint8_t> bytes, Imf::MultiPartInputFile& file,
                                      const DecodeLimits& limits) {
    int part = -1;
    for (int p = 0; p < file.parts(); ++p) {
        const auto& h = file.header(p);
        if (h.hasType() && (h.type() == Imf::DEEPSCANLINE || h.type() == Imf::DEEPTILE)) {
            part = p;
            break;
        }
    }
    if (part < 0) return std::unexpected(CodecError::unsupported(kExr, "the file has no deep part"));
    const Imf::Header& h = file.header(part);
    const int compression = h.compression();
    if (compression != Imf::NO_COMPRESSION && compression != Imf::RLE_COMPRESSION && compression != Imf::ZIPS_COMPRESSION)
        return std::unexpected(CodecError::unsupported(
            kExr, fmt::format("deep data with {} compression (NONE, RLE and ZIPS are supported)", compression_name(compression))));
    const auto dw = h.dataWindow();
    const std::int64_t w64 = std::int64_t{dw.max.x} - dw.min.x + 1, h64 = std::int64_t{dw.max.y} - dw.min.y + 1;
    if (w64 <= 0 || h64 <= 0) return bad("the data window is empty");
    if (w64 >= (std::int64_t{1} << 32) || h64 >= (std::int64_t{1} << 32)) return bad("the data window is too large");
    const std::uint64_t W = static_cast<std::uint64_t>(w64), H = static_cast<std::uint64_t>(h64);
    std::vector<std::string> names;
    std::vector<Imf::PixelType> types;
    for (auto it = h.channels().begin(); it != h.channels().end(); ++it) {
        names.emplace_back(it.name());
        types.push_back(it.channel().type);
    }
    LF_CHECK(check_decode_limits(limits, static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H),
                                 4 * std::max<std::uint64_t>(names.size(), 1)));
    std::uint64_t record = 0;
    for (auto t : types) record += t == Imf::HALF ? 2 : 4;
    // Roles, by exact name.
    auto index_of = [&](const char* n) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return i;
        return std::nullopt;
    };
    const auto R = index_of("R"), G = index_of("G"), B = index_of("B"), Y = index_of("Y"), Z = index_of("Z");
    const auto A = index_of("A"), AR = index_of("AR"), AG = index_of("AG"), AB = index_of("AB");
    const bool colour = R && G && B;
    std::optional<std::size_t> grey;
    if (!colour) {
        if (Y) grey = Y;
        else if (names.size() == 1) grey = 0;
        else return std::unexpected(CodecError::unsupported(kExr, "no R/G/B or Y channels in the deep part"));
    }
    const bool any_alpha = A || AR || AG || AB;
    const ColorModel model = colour ? (any_alpha ? ColorModel::Rgba : ColorModel::Rgb) : (any_alpha ? ColorModel::GrayA : ColorModel::Gray);
    const unsigned out_ch = channels(model);

    // Everything the decode holds besides the sample buffers, counted before
    // any of it is allocated: the count map, the running totals and the output.
    std::uint64_t fixed = 0;
    {
        const std::uint64_t px = W * H;  // W, H < 2^32: no overflow
        std::uint64_t totals, output;
        if (__builtin_mul_overflow(px + 1, std::uint64_t{8}, &totals) ||
            __builtin_mul_overflow(px, std::uint64_t{out_ch} * 4, &output) ||
            __builtin_add_overflow(px * 4, totals, &fixed) || __builtin_add_overflow(fixed, output, &fixed))
            fixed = std::numeric_limits<std::uint64_t>::max();
        if (fixed > limits.max_alloc)
            return std::unexpected(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", fixed, limits.max_alloc)));
    }

    DeepCursor cur{bytes};
    {
        LF_TRY(end, header_section_end(bytes, file.parts() > 1 || (bytes[5] & 0x10)));
        std::uint64_t table = end;
        for (int p = 0; p < part; ++p) {
            const auto& ph = file.header(p);
            std::uint64_t chunks = ph.hasChunkCount() ? static_cast<std::uint64_t>(std::max(0, ph.chunkCount())) : 0;
            const std::uint64_t add = 8 * std::min<std::uint64_t>(chunks, 16777216);
            table = table > UINT64_MAX - add ? UINT64_MAX : table + add;
        }
        LF_CHECK(cur.seek(std::min<std::uint64_t>(table, bytes.size() + 1)));
    }
    const bool tiled = h.type() == Imf::DEEPTILE;
    const bool multipart = (bytes[5] & 0x10) != 0;
    std::uint64_t tw = 1, th = 1, across = 1, blocks = H;
    if (tiled) {
        const auto td = h.tileDescription();
        if (td.mode != Imf::ONE_LEVEL)
            return std::unexpected(CodecError::unsupported(kExr, "deep mip-map or rip-map tiles (single-level tiles are supported)"));
        tw = std::max<std::uint64_t>(td.xSize, 1);
        th = std::max<std::uint64_t>(td.ySize, 1);
        across = (W + tw - 1) / tw;
        const std::uint64_t down = (H + th - 1) / th;
        if (__builtin_mul_overflow(across, down, &blocks)) return bad("tile count overflows");
    }
    const std::uint64_t chunk_count = h.hasChunkCount() ? static_cast<std::uint64_t>(std::max(0, h.chunkCount())) : blocks;
    std::vector<std::uint64_t> offsets;
    offsets.reserve(std::min<std::uint64_t>(chunk_count, 1048576));
    for (std::uint64_t i = 0; i < chunk_count; ++i) {
        LF_TRY(o, cur.read_u64());
        offsets.push_back(o);
    }
    const std::uint64_t area = cur.pos;
    std::vector<std::uint32_t> counts(W * H, 0);
    std::vector<char> seen(blocks, 0);
    std::vector<DeepChunk> chunks;
    chunks.reserve(offsets.size());
    for (const std::uint64_t off : offsets) {
        if (off < area || off >= bytes.size()) return bad(fmt::format("chunk offset {} is outside the chunk area of the file", off));
        LF_CHECK(cur.seek(off));
        if (multipart) {
            LF_TRY(pn, cur.read_i32());
            if (pn < 0 || pn != part) return bad(fmt::format("chunk declares part {}, expected {}", pn, part));
        }
        DeepChunk c;
        c.offset = off;
        std::uint64_t block, x0, y0, cw, chh;
        if (tiled) {
            LF_TRY(tx, cur.read_i32());
            LF_TRY(ty, cur.read_i32());
            LF_TRY(lx, cur.read_i32());
            LF_TRY(ly, cur.read_i32());
            if (lx != 0 || ly != 0) return bad(fmt::format("deep tile at level ({},{}); only level 0 exists in a single-level file", lx, ly));
            if (tx < 0 || ty < 0 || static_cast<std::uint64_t>(tx) >= across || static_cast<std::uint64_t>(ty) * th >= H)
                return bad(fmt::format("tile ({},{}) is outside the data window", tx, ty));
            x0 = static_cast<std::uint64_t>(tx) * tw;
            y0 = static_cast<std::uint64_t>(ty) * th;
            cw = std::min(x0 + tw, W) - x0;
            chh = std::min(y0 + th, H) - y0;
            block = static_cast<std::uint64_t>(ty) * across + static_cast<std::uint64_t>(tx);
        } else {
            LF_TRY(y, cur.read_i32());
            const std::int64_t line = std::int64_t{y} - dw.min.y;
            if (line < 0 || static_cast<std::uint64_t>(line) >= H) return bad(fmt::format("scan line block y={} is outside the data window", y));
            x0 = 0;
            y0 = static_cast<std::uint64_t>(line);
            cw = W;
            chh = 1;
            block = y0;
        }
        if (block >= blocks || seen[block]) return bad(fmt::format("two chunks cover block {}", block));
        seen[block] = 1;
        c.width = cw;
        LF_TRY(T, cur.read_u64());
        LF_TRY(D, cur.read_u64());
        LF_TRY(U, cur.read_u64());
        const std::uint64_t remaining = bytes.size() > cur.pos ? bytes.size() - cur.pos : 0;
        if (T > remaining || D > remaining - T) return bad("deep chunk sizes point past the end of the file");
        LF_TRY(table_packed, cur.read_bytes(T, "the sample-count table"));
        const std::uint64_t pixel_count = cw * chh;
        std::uint64_t first_try = tiled ? std::max(4 * tw * th, 4 * pixel_count) : 4 * W;
        auto table = decompress_deep_block(compression, table_packed, first_try, "the sample-count table");
        if (!table) {
            table = decompress_deep_block(compression, table_packed, 4 * pixel_count, "the sample-count table");
            if (!table) return std::unexpected(table.error());
        }
        c.pixels.reserve(pixel_count);
        c.prefix.assign(1, 0);
        c.prefix.reserve(pixel_count + 1);
        std::uint32_t base = 0, prev = 0;
        for (std::uint64_t i = 0; i < pixel_count; ++i) {
            if (i % cw == 0) {
                if (__builtin_add_overflow(base, prev, &base)) return bad("the block's sample count overflows");
                prev = 0;
            }
            if (table->size() < 4 * i + 4) return bad("the count table is short");
            std::uint32_t cnum;
            std::memcpy(&cnum, table->data() + 4 * i, 4);
            if (cnum < prev) return bad("the sample-count table decreases (malformed cumulative counts)");
            const std::uint64_t pix = (y0 + i / cw) * W + x0 + i % cw;
            counts[pix] = cnum - prev;
            c.pixels.push_back(pix);
            std::uint32_t pe;
            if (__builtin_add_overflow(base, cnum, &pe)) return bad("the block's sample count overflows");
            c.prefix.push_back(pe);
            prev = cnum;
        }
        std::uint64_t need;
        if (__builtin_mul_overflow(std::uint64_t{c.prefix.back()}, record, &need)) return bad("the sample data size overflows");
        if (need != U) return bad(fmt::format("the chunk declares {} bytes of sample data, the count table implies {}", U, need));
        c.packed = D;
        c.unpacked = U;
        chunks.push_back(std::move(c));
    }
    const std::uint64_t unseen = static_cast<std::uint64_t>(std::count(seen.begin(), seen.end(), 0));
    if (unseen) return bad(fmt::format("{} of {} chunks are missing from the offset table", unseen, blocks));
    std::vector<std::uint64_t> totals(W * H + 1, 0);
    std::uint32_t largest = 0;
    for (std::uint64_t p = 0; p < W * H; ++p) {
        if (__builtin_add_overflow(totals[p], std::uint64_t{counts[p]}, &totals[p + 1])) return bad("the total sample count overflows");
        largest = std::max(largest, counts[p]);
    }
    const std::uint64_t N = totals[W * H];
    std::uint64_t sample_bytes_total, all;
    if (__builtin_mul_overflow(N, std::uint64_t{names.size()} * 4, &sample_bytes_total)) return bad("the sample buffer size overflows");
    if (__builtin_add_overflow(sample_bytes_total, fixed, &all) || all > limits.max_alloc)
        return std::unexpected(CodecError::limit(fmt::format(
            "{} bytes exceed max_alloc {}", __builtin_add_overflow(sample_bytes_total, fixed, &all) ? UINT64_MAX : all,
            limits.max_alloc)));
    std::vector<std::vector<float>> buffers(names.size(), std::vector<float>(N, 0.0f));
    for (const auto& c : chunks) {
        LF_CHECK(cur.seek(c.offset));
        if (multipart) LF_CHECK(cur.read_i32());
        for (int k = 0; k < (tiled ? 4 : 1); ++k) LF_CHECK(cur.read_i32());
        LF_TRY(T, cur.read_u64());
        LF_CHECK(cur.read_u64());
        LF_CHECK(cur.read_u64());
        LF_CHECK(cur.read_bytes(T, "the sample-count table"));
        LF_TRY(packed, cur.read_bytes(c.packed, "the deep sample data"));
        LF_TRY(data, decompress_deep_block(compression, packed, c.unpacked, "the deep sample data"));
        std::uint64_t pos = 0;
        for (std::uint64_t r0 = 0; r0 < c.pixels.size(); r0 += c.width) {
            const std::uint64_t r1 = std::min<std::uint64_t>(r0 + c.width, c.pixels.size());
            const std::uint64_t row_samples = c.prefix[r1] - c.prefix[r0];
            for (std::size_t k = 0; k < names.size(); ++k) {
                const unsigned sz = types[k] == Imf::HALF ? 2 : 4;
                std::uint64_t end;
                if (__builtin_add_overflow(pos, row_samples * sz, &end)) return bad("channel size overflows");
                if (end > data.size()) return bad("the sample data is short");
                if (k >= buffers.size()) return bad("channel index out of range");
                for (std::uint64_t i = r0; i < r1; ++i) {
                    const std::uint64_t first = c.prefix[i] - c.prefix[r0], n = c.prefix[i + 1] - c.prefix[i];
                    const std::uint64_t dst = totals[c.pixels[i]];
                    for (std::uint64_t s = 0; s < n; ++s) {
                        const std::uint64_t at = pos + (first + s) * sz;
                        if (at + sz > end || dst + s >= buffers[k].size()) return bad("the sample data is short");
                        float v;
                        if (types[k] == Imf::HALF) {
                            std::uint16_t hv;
                            std::memcpy(&hv, data.data() + at, 2);
                            v = half_to_float(hv);
                        } else if (types[k] == Imf::FLOAT) {
                            std::memcpy(&v, data.data() + at, 4);
                        } else {
                            std::uint32_t u;
                            std::memcpy(&u, data.data() + at, 4);
                            v = static_cast<float>(u);
                        }
                        buffers[k][dst + s] = v;
                    }
                }
                pos = end;
            }
        }
    }
    // Front-to-back compositing.
    std::vector<float> out(W * H * out_ch, 0.0f);
    std::vector<std::uint64_t> order;
    for (std::uint64_t p = 0; p < W * H; ++p) {
        const std::uint64_t s0 = totals[p], n = totals[p + 1] - s0;
        if (n == 0) continue;
        order.resize(n);
        for (std::uint64_t i = 0; i < n; ++i) order[i] = s0 + i;
        if (Z && n >= 2)
            std::stable_sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) {
                return total_less(buffers[*Z][a], buffers[*Z][b]);
            });
        float acc_c[3] = {0, 0, 0}, acc_a[3] = {0, 0, 0};
        for (std::uint64_t s : order) {
            auto val = [&](const std::optional<std::size_t>& ch, float def) { return ch ? buffers[*ch][s] : def; };
            const float a_all = val(A, 1.0f);
            const float a[3] = {AR ? buffers[*AR][s] : a_all, AG ? buffers[*AG][s] : a_all, AB ? buffers[*AB][s] : a_all};
            const float col[3] = {colour ? buffers[*R][s] : buffers[*grey][s], colour ? buffers[*G][s] : buffers[*grey][s],
                                  colour ? buffers[*B][s] : buffers[*grey][s]};
            for (int c = 0; c < 3; ++c) {
                const float t = std::max(1.0f - acc_a[c], 0.0f);
                acc_c[c] += col[c] * t;
                acc_a[c] += a[c] * t;
            }
            if (acc_a[0] >= 1 && acc_a[1] >= 1 && acc_a[2] >= 1) break;
        }
        float alpha = any_alpha ? (acc_a[0] + acc_a[1] + acc_a[2]) / 3.0f : 1.0f;
        alpha = std::clamp(alpha, 0.0f, 1.0f);
        float* o = out.data() + p * out_ch;
        const unsigned cc = colour ? 3 : 1;
        for (unsigned c = 0; c < cc; ++c) o[c] = alpha > 0.000001f ? acc_c[c] / alpha : 0.0f;
        if (any_alpha) o[cc] = alpha;
    }
    auto img = ImageBuf::from_f32_samples(static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H), model, out);
    if (!img) return img;
    img->notes.push_back(DecodeNote::deep_flattened(kExr, largest));
    return img;
}

}  // namespace lf::codecs
