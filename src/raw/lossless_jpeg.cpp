#include "raw/lossless_jpeg.h"

#include <optional>

#include <fmt/core.h>

namespace lf::raw {
namespace {

RawError malformed(const char* t) { return RawError::malformed(t); }

std::uint8_t byte_at(std::span<const std::byte> b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }

RawResult<HuffmanTable> build_table(std::span<const std::uint8_t, 16> counts, std::span<const std::uint8_t> vals) {
    HuffmanTable t;
    t.values.assign(vals.begin(), vals.end());
    t.max_code.fill(-1);
    std::uint32_t code = 0, k = 0;
    for (std::uint32_t L = 1; L <= 16; ++L) {
        const std::uint32_t c = counts[L - 1];
        if (c > 0) {
            t.val_offset[L] = k;
            t.min_code[L] = static_cast<std::int32_t>(code);
            for (std::uint32_t j = 0; j < c; ++j) {
                if ((code >> L) != 0) return std::unexpected(malformed("Huffman code overflow"));
                if (L <= 13) {
                    const std::uint32_t first = code << (13 - L), n = 8192u >> L;
                    for (std::uint32_t i = 0; i < n; ++i)
                        t.lookup[first + i] = static_cast<std::uint16_t>((L << 8) | t.values[k]);
                }
                ++code;
                ++k;
            }
            t.max_code[L] = static_cast<std::int32_t>(code) - 1;
        }
        code <<= 1;
    }
    for (std::uint32_t i = 0; i < 8192; ++i) {
        const std::uint16_t e = t.lookup[i];
        if (!e) continue;
        const std::uint32_t L = e >> 8, s = e & 0xFF;
        if (s == 0) {
            t.fast[i] = static_cast<std::int32_t>(L);
        } else if (s == 16) {
            t.fast[i] = static_cast<std::int32_t>((32768u << 8) | L);
        } else if (s <= 15 && L + s <= 13) {
            const std::int32_t ev = static_cast<std::int32_t>((i >> (13 - L - s)) & ((1u << s) - 1));
            const std::int32_t diff = (ev >> (s - 1)) ? ev : ev - (1 << s) + 1;
            t.fast[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(diff) << 8) | static_cast<std::int32_t>(L + s);
        }
    }
    return t;
}

struct BitReader {
    std::span<const std::byte> data;
    std::size_t pos = 0;
    std::uint64_t buffer = 0;
    std::uint32_t padded_bytes = 0;
    std::uint32_t bit_count = 0;
    bool marker_seen = false;

    void push(std::uint8_t b) {
        buffer |= std::uint64_t{b} << (56 - bit_count);
        bit_count += 8;
    }
    void refill() {
        if (!marker_seen && pos + 8 <= data.size()) {
            bool clean = true;
            std::uint64_t v = 0;
            for (std::size_t i = 0; i < 8; ++i) {
                const std::uint8_t b = byte_at(data, pos + i);
                clean = clean && b != 0xFF;
                v = (v << 8) | b;
            }
            if (clean) {
                const std::uint32_t take = (64 - bit_count) / 8;
                for (std::uint32_t i = 0; i < take; ++i) push(static_cast<std::uint8_t>(v >> (56 - 8 * i)));
                pos += take;
                return;
            }
        }
        while (bit_count <= 56) {
            if (marker_seen || pos >= data.size()) {
                push(0);
                marker_seen = true;
                ++padded_bytes;
                continue;
            }
            const std::uint8_t b = byte_at(data, pos);
            if (b != 0xFF) {
                push(b);
                ++pos;
            } else if (pos + 1 < data.size() && byte_at(data, pos + 1) == 0x00) {
                push(0xFF);
                pos += 2;
            } else {
                push(0);
                marker_seen = true;
                ++padded_bytes;
            }
        }
    }
    std::uint32_t peek(std::uint32_t n) const { return static_cast<std::uint32_t>(buffer >> (64 - n)); }
    void consume(std::uint32_t n) {
        buffer <<= n;
        bit_count -= n;
    }
};

RawResult<std::int32_t> decode_difference(BitReader& br, const HuffmanTable& t) {
    if (br.bit_count < 32) br.refill();
    const std::uint32_t i = br.peek(13);
    if (const std::int32_t f = t.fast[i]; f != 0) {
        br.consume(static_cast<std::uint32_t>(f & 0xFF));
        return f >> 8;
    }
    std::uint32_t s = 0;
    if (const std::uint16_t e = t.lookup[i]; e != 0) {
        br.consume(e >> 8);
        s = e & 0xFF;
    } else {
        std::uint32_t L = 14;
        for (; L <= 16; ++L)
            if (static_cast<std::int32_t>(br.peek(L)) <= t.max_code[L]) break;
        if (L > 16) return std::unexpected(malformed("bad Huffman code"));
        const std::uint64_t idx = std::uint64_t{t.val_offset[L]} + (br.peek(L) - static_cast<std::uint32_t>(t.min_code[L]));
        if (idx >= t.values.size()) return std::unexpected(malformed("bad Huffman code"));
        br.consume(L);
        s = t.values[idx];
    }
    if (s == 0) return 0;
    if (s == 16) return 32768;
    if (s > 15) return std::unexpected(malformed("bad difference category"));
    if (br.bit_count < s) br.refill();
    const std::int32_t e = static_cast<std::int32_t>(br.peek(s));
    br.consume(s);
    return (e >> (s - 1)) ? e : e - (1 << s) + 1;
}

}  // namespace

RawResult<LosslessJpegHeader> parse_lossless_jpeg(std::span<const std::byte> b) {
    if (b.size() < 2 || byte_at(b, 0) != 0xFF || byte_at(b, 1) != 0xD8)
        return std::unexpected(malformed("lossless JPEG: missing SOI"));
    std::array<std::optional<HuffmanTable>, 4> slots;
    std::vector<std::uint8_t> component_ids;
    bool have_frame = false;
    LosslessJpegHeader h;
    std::size_t p = 2;
    for (;;) {
        if (p >= b.size() || byte_at(b, p) != 0xFF) return std::unexpected(malformed("lossless JPEG: expected a marker"));
        if (p + 1 >= b.size()) return std::unexpected(malformed("truncated lossless JPEG"));
        const std::uint8_t code = byte_at(b, p + 1);
        if (code == 0xFF) {
            ++p;
            continue;
        }
        if (code == 0xD9) return std::unexpected(malformed("lossless JPEG: no scan"));
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            p += 2;
            continue;
        }
        if (p + 4 > b.size()) return std::unexpected(malformed("truncated lossless JPEG"));
        const std::size_t len = (std::size_t{byte_at(b, p + 2)} << 8) | byte_at(b, p + 3);
        if (len < 2) return std::unexpected(malformed("lossless JPEG: bad segment length"));
        if (p + 2 + len > b.size()) return std::unexpected(malformed("truncated lossless JPEG segment"));
        const auto seg = b.subspan(p + 4, len - 2);
        const std::size_t next = p + 2 + len;
        auto at = [&](std::size_t i) { return byte_at(seg, i); };
        if (code == 0xC0 || code == 0xC1 || code == 0xC2)
            return std::unexpected(RawError::unsupported("lossy (DCT) JPEG compressed raw data"));
        if (code == 0xC5 || code == 0xC6 || code == 0xC7 || code == 0xC9 || code == 0xCA || code == 0xCB ||
            code == 0xCD || code == 0xCE || code == 0xCF)
            return std::unexpected(RawError::unsupported("hierarchical or arithmetic-coded JPEG"));
        if (code == 0xC3) {
            if (seg.size() < 6) return std::unexpected(malformed("short SOF3"));
            const std::uint32_t P = at(0), Y = (std::uint32_t{at(1)} << 8) | at(2), X = (std::uint32_t{at(3)} << 8) | at(4);
            const std::uint32_t nf = at(5);
            if (P < 2 || P > 16 || X == 0 || Y == 0 || nf < 1 || nf > 4 || seg.size() < 6 + 3 * nf)
                return std::unexpected(RawError::malformed(
                    fmt::format("unsupported SOF3 ({}-bit, {}x{}, {} components)", P, X, Y, nf)));
            component_ids.clear();
            for (std::uint32_t i = 0; i < nf; ++i) {
                if (at(7 + 3 * i) != 0x11)
                    return std::unexpected(RawError::unsupported("lossless JPEG with subsampled components"));
                component_ids.push_back(at(6 + 3 * i));
            }
            h.precision = static_cast<std::uint8_t>(P);
            h.width = X;
            h.height = Y;
            h.components = nf;
            have_frame = true;
        } else if (code == 0xC4) {
            std::size_t o = 0;
            while (o < seg.size()) {
                if (seg.size() - o < 17) return std::unexpected(malformed("short DHT"));
                std::array<std::uint8_t, 16> counts{};
                std::size_t n = 0;
                for (int i = 0; i < 16; ++i) n += counts[i] = at(o + 1 + i);
                if (seg.size() - o - 17 < n) return std::unexpected(malformed("short DHT"));
                const std::uint8_t id = at(o) & 0x0F;
                if (id <= 3) {
                    if (n < 1 || n > 256) return std::unexpected(malformed("bad Huffman table"));
                    std::vector<std::uint8_t> vals(n);
                    for (std::size_t i = 0; i < n; ++i) vals[i] = at(o + 17 + i);
                    auto t = build_table(counts, vals);
                    if (!t) return std::unexpected(t.error());
                    slots[id] = std::move(*t);
                }
                o += 17 + n;
            }
        } else if (code == 0xDD) {
            if (seg.size() < 2) return std::unexpected(malformed("truncated lossless JPEG"));
            h.restart_interval = (std::uint32_t{at(0)} << 8) | at(1);
        } else if (code == 0xDA) {
            if (!have_frame) return std::unexpected(malformed("lossless JPEG: SOS before SOF3"));
            if (seg.empty()) return std::unexpected(malformed("short SOS"));
            const std::uint32_t ns = at(0);
            if (ns != h.components || seg.size() < 2 * ns + 4)
                return std::unexpected(RawError::unsupported("lossless JPEG with non-interleaved scans"));
            for (std::uint32_t i = 0; i < ns; ++i) {
                if (at(1 + 2 * i) != component_ids[i])
                    return std::unexpected(RawError::unsupported("lossless JPEG scan component order"));
                const std::uint8_t tb = at(2 + 2 * i);
                if (tb >= 64 || !slots[tb >> 4]) return std::unexpected(malformed("missing Huffman table"));
                h.tables.push_back(*slots[tb >> 4]);
            }
            const std::uint32_t ss = at(1 + 2 * ns);
            if (ss < 1 || ss > 7) return std::unexpected(RawError::malformed(fmt::format("lossless JPEG predictor {}", ss)));
            const std::uint32_t al = at(3 + 2 * ns) & 0x0F;
            if (al >= h.precision) return std::unexpected(malformed("lossless JPEG point transform"));
            h.predictor = ss;
            h.point_transform = al;
            h.data = b.subspan(next);
            return h;
        }
        p = next;
    }
}

RawResult<LosslessJpegImage> decode_lossless_jpeg(std::span<const std::byte> bytes, std::uint64_t max_samples) {
    auto hdr = parse_lossless_jpeg(bytes);
    if (!hdr) return std::unexpected(hdr.error());
    const LosslessJpegHeader& h = *hdr;
    const std::uint64_t total = std::uint64_t{h.width} * h.height * h.components;  // < 2^34
    if (total > max_samples)
        return std::unexpected(
            RawError::limit(fmt::format("lossless JPEG frame {}x{}x{}", h.width, h.height, h.components)));
    if (h.data.size() < (std::uint64_t{1} << 61) && h.data.size() * 8 < total / 2)
        return std::unexpected(malformed("lossless JPEG data is truncated"));
    std::uint32_t rows_per_restart = 0;
    if (h.restart_interval != 0) {
        if (h.restart_interval % h.width != 0)
            return std::unexpected(RawError::unsupported("lossless JPEG restart interval that is not whole rows"));
        rows_per_restart = h.restart_interval / h.width;
    }
    LosslessJpegImage img;
    img.width = h.width;
    img.height = h.height;
    img.components = h.components;
    img.precision = h.precision;
    img.samples.assign(static_cast<std::size_t>(total), 0);
    const std::int32_t initial = 1 << (h.precision - h.point_transform - 1);
    const std::size_t nc = h.components;
    const std::size_t row_len = std::size_t{h.width} * nc;
    BitReader br{h.data};
    std::uint32_t rows_since = 0;
    for (std::uint32_t y = 0; y < h.height; ++y) {
        bool first_row = y == 0;
        if (rows_per_restart != 0 && rows_since == rows_per_restart) {
            br.buffer = 0;
            br.bit_count = 0;
            br.padded_bytes = 0;
            br.marker_seen = false;
            for (;;) {
                if (br.pos >= br.data.size()) return std::unexpected(malformed("missing restart marker"));
                if (byte_at(br.data, br.pos) != 0xFF) {
                    ++br.pos;
                    continue;
                }
                if (br.pos + 1 >= br.data.size()) return std::unexpected(malformed("expected a restart marker"));
                const std::uint8_t m = byte_at(br.data, br.pos + 1);
                if (m >= 0xD0 && m <= 0xD7) {
                    br.pos += 2;
                    break;
                }
                if (m == 0xFF) {
                    ++br.pos;
                    continue;
                }
                return std::unexpected(malformed("expected a restart marker"));
            }
            rows_since = 0;
            first_row = true;
        }
        std::uint16_t* row = img.samples.data() + y * row_len;
        const std::uint16_t* prev = y > 0 ? row - row_len : nullptr;
        for (std::size_t x = 0; x < h.width; ++x) {
            for (std::size_t k = 0; k < nc; ++k) {
                const std::size_t i = x * nc + k;
                std::int32_t pred = 0;
                if (first_row) {
                    pred = x == 0 ? initial : row[i - nc];
                } else if (x == 0) {
                    pred = prev[i];
                } else {
                    const std::int32_t ra = row[i - nc], rb = prev[i], rc = prev[i - nc];
                    switch (h.predictor) {
                        case 1: pred = ra; break;
                        case 2: pred = rb; break;
                        case 3: pred = rc; break;
                        case 4: pred = ra + rb - rc; break;
                        case 5: pred = ra + ((rb - rc) >> 1); break;
                        case 6: pred = rb + ((ra - rc) >> 1); break;
                        default: pred = (ra + rb) >> 1; break;
                    }
                }
                auto d = decode_difference(br, h.tables[k]);
                if (!d) return std::unexpected(d.error());
                row[i] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(pred + *d) & 0xFFFF);
            }
        }
        ++rows_since;
        if (br.padded_bytes > 64) return std::unexpected(malformed("lossless JPEG data is truncated"));
    }
    if (h.point_transform != 0)
        for (auto& s : img.samples) s = static_cast<std::uint16_t>(s << h.point_transform);
    return img;
}

}  // namespace lf::raw
