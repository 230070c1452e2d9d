#include "psd/compression.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <fmt/format.h>
#include <zlib.h>

namespace lf::psd {

namespace {

constexpr std::uint64_t kMiB = 1ull << 20;
constexpr std::uint64_t kInputChunk = 32 * 1024;

PsdError out_of_memory() { return PsdError::limit("not enough memory for the decoded channel data"); }

std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return UINT64_MAX;
    return r;
}

PsdResult<std::uint64_t> row_count(const PlaneLayout& layout) {
    std::uint64_t rows = 0;
    if (__builtin_mul_overflow(layout.planes, layout.height, &rows))
        return std::unexpected(PsdError::limit("decoded size overflow"));
    return rows;
}

// Sizes the buffer, reporting a failed allocation as the limit error.
PsdResult<void> sized(Bytes& out, std::uint64_t size) {
    try {
        out.resize(size);
    } catch (const std::bad_alloc&) {
        return std::unexpected(out_of_memory());
    } catch (const std::length_error&) {
        return std::unexpected(out_of_memory());
    }
    return {};
}

PsdError unknown_method(Compression c) { return PsdError::unsupported(fmt::format("compression method {}", c.code)); }

}  // namespace

Compression Compression::from_code(std::uint16_t code) {
    using K = Kind;
    const K k = code == 0 ? K::Raw : code == 1 ? K::Rle : code == 2 ? K::Zip : code == 3 ? K::ZipPrediction : K::Unknown;
    return {k, code};
}

std::uint64_t row_length(const PlaneLayout& layout) {
    if (layout.depth == 1) return layout.width / 8 + (layout.width % 8 != 0);
    return sat_mul(layout.width, std::max<std::uint64_t>(layout.depth / 8, 1));
}

PsdResult<std::uint64_t> decoded_plane_size(const PlaneLayout& layout) {
    LF_PSD_LET(std::uint64_t rows, row_count(layout));
    std::uint64_t size = 0;
    if (__builtin_mul_overflow(rows, row_length(layout), &size))
        return std::unexpected(PsdError::limit("decoded size overflow"));
    if (size > MAX_DECODED_BYTES)
        return std::unexpected(PsdError::limit("decoded channel data exceeds MAX_DECODED_BYTES"));
    return size;
}

// ---- PackBits ----

void packbits_encode_row(ByteView row, Bytes& out) {
    const std::size_t n = row.size();
    if (n == 0) return;
    // Worst case: one header byte per 128 literal bytes.
    const std::size_t start = out.size();
    out.resize(start + n + n / 128 + 1);
    std::uint8_t* o = out.data() + start;
    const std::uint8_t* r = row.data();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (run < 128 && i + run < n && r[i + run] == r[i]) ++run;
        if (run >= 2) {
            *o++ = static_cast<std::uint8_t>(1 - static_cast<int>(run));
            *o++ = r[i];
            i += run;
            continue;
        }
        std::size_t q = i + 1;
        while (q < n && q - i < 128) {
            if (q + 2 < n && r[q] == r[q + 1] && r[q] == r[q + 2]) break;
            ++q;
        }
        const std::size_t len = q - i;
        *o++ = static_cast<std::uint8_t>(len - 1);
        std::memcpy(o, r + i, len);
        o += len;
        i = q;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

PsdResult<void> packbits_decode_row(ByteView input, std::uint64_t row_len, std::uint8_t* out) {
    std::uint64_t produced = 0;
    std::size_t p = 0;
    while (produced < row_len) {
        if (p >= input.size()) return std::unexpected(PsdError::decompression("PackBits row ended early"));
        const auto h = static_cast<std::int8_t>(input[p++]);
        if (h == -128) continue;
        if (h >= 0) {
            const std::uint64_t count = std::uint64_t(h) + 1;
            if (input.size() - p < count) return std::unexpected(PsdError::decompression("PackBits literal truncated"));
            if (produced + count > row_len)
                return std::unexpected(PsdError::decompression("PackBits literal overflows row"));
            std::memcpy(out + produced, input.data() + p, count);
            p += count;
            produced += count;
        } else {
            const std::uint64_t count = 1 - std::int64_t(h);
            if (p >= input.size()) return std::unexpected(PsdError::decompression("PackBits run truncated"));
            if (produced + count > row_len)
                return std::unexpected(PsdError::decompression("PackBits run overflows row"));
            std::memset(out + produced, input[p++], count);
            produced += count;
        }
    }
    return {};
}

// ---- zlib ----

Bytes zlib_compress(ByteView data) {
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    Bytes out;
    out.resize(std::max<std::uint64_t>(deflateBound(&zs, static_cast<uLong>(std::min<std::uint64_t>(data.size(), 1u << 30))), 64));
    std::uint64_t in_pos = 0;
    int rc = Z_OK;
    do {
        if (zs.avail_in == 0 && in_pos < data.size()) {
            const std::uint64_t chunk = std::min<std::uint64_t>(data.size() - in_pos, 1u << 30);
            zs.next_in = const_cast<Bytef*>(data.data() + in_pos);
            zs.avail_in = static_cast<uInt>(chunk);
            in_pos += chunk;
        }
        const std::uint64_t produced = zs.total_out;
        if (out.size() - produced < 64 * 1024) out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 1 << 20));
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min<std::uint64_t>(out.size() - produced, 1u << 30));
        rc = deflate(&zs, in_pos == data.size() ? Z_FINISH : Z_NO_FLUSH);
    } while (rc != Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

namespace {

// Inflates `data`, handing the output in pieces to `sink` until it returns false.
// Returns the number of bytes produced; `ended` tells whether the stream ended.
template <class Next, class Sink>
PsdResult<std::uint64_t> inflate_pieces(ByteView data, Next next_piece, Sink sink, bool* ended = nullptr) {
    z_stream zs{};
    if (inflateInit2(&zs, 15) != Z_OK) return std::unexpected(out_of_memory());
    std::uint64_t in_pos = 0;
    std::uint64_t produced = 0;
    PsdResult<std::uint64_t> result = 0;
    for (;;) {
        if (zs.avail_in == 0 && in_pos < data.size()) {
            const std::uint64_t chunk = std::min(data.size() - in_pos, kInputChunk);
            zs.next_in = const_cast<Bytef*>(data.data() + in_pos);
            zs.avail_in = static_cast<uInt>(chunk);
            in_pos += chunk;
        }
        auto [ptr, len] = next_piece(produced);
        if (len == 0) break;
        zs.next_out = ptr;
        zs.avail_out = static_cast<uInt>(len);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::uint64_t got = len - zs.avail_out;
        produced += got;
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
            result = std::unexpected(PsdError::decompression("corrupt deflate stream"));
            break;
        }
        if (rc == Z_MEM_ERROR) {
            result = std::unexpected(out_of_memory());
            break;
        }
        if (!sink(produced)) break;
        if (rc == Z_STREAM_END) {
            if (ended) *ended = true;
            break;
        }
        if (rc == Z_BUF_ERROR && got == 0 && zs.avail_in == 0 && in_pos >= data.size()) break;
    }
    inflateEnd(&zs);
    if (!result) return result;
    return produced;
}

}  // namespace

PsdResult<Bytes> zlib_decompress_exact(ByteView data, std::uint64_t expected) {
    Bytes out;
    if (expected == 0) return out;
    try {
        out.reserve(std::min(sat_mul(data.size(), 1032), expected));
    } catch (const std::exception&) {
        return std::unexpected(out_of_memory());
    }
    const std::uint64_t piece_max = std::min<std::uint64_t>(expected, kMiB);
    bool oom = false;
    auto next = [&](std::uint64_t produced) -> std::pair<std::uint8_t*, std::uint64_t> {
        out.resize(produced);
        const std::uint64_t piece = std::min(piece_max, expected - produced);
        if (piece == 0) return {nullptr, 0};
        try {
            out.resize(produced + piece);
        } catch (const std::exception&) {
            oom = true;
            return {nullptr, 0};
        }
        return {out.data() + produced, piece};
    };
    LF_PSD_LET(std::uint64_t produced, inflate_pieces(data, next, [&](std::uint64_t p) { return p < expected; }));
    if (oom) return std::unexpected(out_of_memory());
    if (produced < expected)
        return std::unexpected(
            PsdError::decompression(fmt::format("zlib stream produced {} of {} bytes", produced, expected)));
    out.resize(expected);
    return out;
}

PsdResult<void> zlib_check_size(ByteView data, std::uint64_t expected) {
    if (expected == 0) return {};
    std::uint8_t scratch[8192];
    const std::uint64_t stop = expected + kMiB;
    auto next = [&](std::uint64_t produced) -> std::pair<std::uint8_t*, std::uint64_t> {
        return {scratch, std::min<std::uint64_t>(sizeof scratch, stop - produced)};
    };
    bool ended = false;
    LF_PSD_LET(std::uint64_t produced,
               inflate_pieces(data, next, [&](std::uint64_t p) { return p < stop; }, &ended));
    if (!ended && produced < stop) return std::unexpected(PsdError::decompression("incomplete deflate stream"));
    if (produced < expected)
        return std::unexpected(
            PsdError::decompression(fmt::format("zlib stream produced {} of {} bytes", produced, expected)));
    return {};
}

// ---- prediction ----

namespace {

PsdResult<void> check_prediction_depth(std::uint16_t depth) {
    if (depth == 1 || depth == 8 || depth == 16 || depth == 32) return {};
    return std::unexpected(PsdError::unsupported(fmt::format("prediction for depth {}", depth)));
}

template <bool Apply>
PsdResult<void> predict(std::span<std::uint8_t> bytes, const PlaneLayout& layout) {
    const std::uint64_t d = row_length(layout);
    if (d == 0 || bytes.size() < d) return {};
    LF_PSD_TRY(check_prediction_depth(layout.depth));
    Bytes scratch;
    if (layout.depth == 32) {
        if (auto r = sized(scratch, d); !r) return r;
    }
    const std::uint64_t rows = bytes.size() / d;
    for (std::uint64_t r = 0; r < rows; ++r) {
        std::uint8_t* row = bytes.data() + r * d;
        switch (layout.depth) {
            case 1:
            case 8:
                if constexpr (Apply) {
                    for (std::uint64_t k = d - 1; k >= 1; --k) row[k] = static_cast<std::uint8_t>(row[k] - row[k - 1]);
                } else {
                    for (std::uint64_t k = 1; k < d; ++k) row[k] = static_cast<std::uint8_t>(row[k] + row[k - 1]);
                }
                break;
            case 16: {
                const std::uint64_t w = std::min(layout.width, d / 2);
                auto get = [row](std::uint64_t k) { return std::uint16_t((row[2 * k] << 8) | row[2 * k + 1]); };
                auto put = [row](std::uint64_t k, std::uint16_t v) {
                    row[2 * k] = std::uint8_t(v >> 8);
                    row[2 * k + 1] = std::uint8_t(v);
                };
                if constexpr (Apply) {
                    for (std::uint64_t k = w; k-- > 1;) put(k, std::uint16_t(get(k) - get(k - 1)));
                } else {
                    for (std::uint64_t k = 1; k < w; ++k) put(k, std::uint16_t(get(k) + get(k - 1)));
                }
                break;
            }
            case 32: {
                const std::uint64_t w = d / 4;
                if constexpr (Apply) {
                    for (std::uint64_t j = 0; j < w; ++j)
                        for (int b = 0; b < 4; ++b) scratch[b * w + j] = row[4 * j + b];
                    std::memcpy(row, scratch.data(), 4 * w);
                    for (std::uint64_t k = d - 1; k >= 1; --k) row[k] = static_cast<std::uint8_t>(row[k] - row[k - 1]);
                } else {
                    for (std::uint64_t k = 1; k < d; ++k) row[k] = static_cast<std::uint8_t>(row[k] + row[k - 1]);
                    std::memcpy(scratch.data(), row, 4 * w);
                    for (std::uint64_t j = 0; j < w; ++j)
                        for (int b = 0; b < 4; ++b) row[4 * j + b] = scratch[b * w + j];
                }
                break;
            }
            default: break;
        }
    }
    return {};
}

}  // namespace

PsdResult<void> apply_prediction(std::span<std::uint8_t> bytes, const PlaneLayout& layout) {
    return predict<true>(bytes, layout);
}
PsdResult<void> undo_prediction(std::span<std::uint8_t> bytes, const PlaneLayout& layout) {
    return predict<false>(bytes, layout);
}

// ---- streams ----

PsdResult<Bytes> decompress_channel_data(Compression compression, ByteView data, const PlaneLayout& layout) {
    LF_PSD_LET(const std::uint64_t size, decoded_plane_size(layout));
    const std::uint64_t rows = *row_count(layout);
    const std::uint64_t row_len = row_length(layout);
    Bytes out;
    switch (compression.kind) {
        case Compression::Kind::Raw:
            if (size > data.size()) return std::unexpected(PsdError::unexpected_end(data.size(), size - data.size()));
            LF_PSD_TRY(sized(out, size));
            std::memcpy(out.data(), data.data(), size);
            return out;
        case Compression::Kind::Rle: {
            const unsigned entry = layout.psb ? 4 : 2;
            const std::uint64_t table = sat_mul(rows, entry);
            if (table > data.size()) return std::unexpected(PsdError::unexpected_end(0, table - data.size()));
            const std::uint64_t rest = data.size() - table;
            std::uint64_t rest64 = 0;
            if (!__builtin_mul_overflow(rest, 64, &rest64) && rest64 < size)
                return std::unexpected(PsdError::decompression("RLE data too short for declared size"));
            LF_PSD_TRY(sized(out, size));
            std::uint64_t p = table;
            const std::uint8_t* t = data.data();
            for (std::uint64_t r = 0; r < rows; ++r) {
                std::uint64_t n = 0;
                for (unsigned b = 0; b < entry; ++b) n = (n << 8) | t[r * entry + b];
                if (n > data.size() - p) return std::unexpected(PsdError::unexpected_end(p, p + n - data.size()));
                LF_PSD_TRY(packbits_decode_row(data.subspan(p, n), row_len, out.data() + r * row_len));
                p += n;
            }
            return out;
        }
        case Compression::Kind::Zip: return zlib_decompress_exact(data, size);
        case Compression::Kind::ZipPrediction: {
            LF_PSD_LET(out, zlib_decompress_exact(data, size));
            LF_PSD_TRY(undo_prediction(out, layout));
            return out;
        }
        case Compression::Kind::Unknown: break;
    }
    return std::unexpected(unknown_method(compression));
}

PsdResult<Bytes> compress_channel_data(Compression compression, ByteView data, const PlaneLayout& layout) {
    LF_PSD_LET(const std::uint64_t size, decoded_plane_size(layout));
    if (data.size() != size)
        return std::unexpected(
            PsdError::invalid(fmt::format("decoded buffer has {} bytes, layout requires {}", data.size(), size)));
    const std::uint64_t rows = *row_count(layout);
    const std::uint64_t row_len = row_length(layout);
    switch (compression.kind) {
        case Compression::Kind::Raw: return Bytes(data.begin(), data.end());
        case Compression::Kind::Rle: {
            const unsigned entry = layout.psb ? 4 : 2;
            Bytes out;
            LF_PSD_TRY(sized(out, rows * entry));
            out.reserve(rows * entry + size / 2 + 64);
            for (std::uint64_t r = 0; r < rows; ++r) {
                const std::size_t before = out.size();
                packbits_encode_row(data.subspan(r * row_len, row_len), out);
                const std::uint64_t n = out.size() - before;
                if (!layout.psb && n > 0xFFFF) return std::unexpected(PsdError::limit("RLE row exceeds 65535 bytes (use PSB)"));
                if (layout.psb && n > 0xFFFFFFFFull) return std::unexpected(PsdError::limit("RLE row too large"));
                for (unsigned b = 0; b < entry; ++b)
                    out[r * entry + b] = static_cast<std::uint8_t>(n >> (8 * (entry - 1 - b)));
            }
            return out;
        }
        case Compression::Kind::Zip: return zlib_compress(data);
        case Compression::Kind::ZipPrediction: {
            Bytes copy(data.begin(), data.end());
            LF_PSD_TRY(apply_prediction(copy, layout));
            return zlib_compress(copy);
        }
        case Compression::Kind::Unknown: break;
    }
    return std::unexpected(unknown_method(compression));
}

PsdResult<CompressedPlane> compress_plane_for_export(Compression compression, ByteView data,
                                                     const PlaneLayout& layout) {
    LF_PSD_LET(Bytes bytes, compress_channel_data(compression, data, layout));
    return CompressedPlane{std::move(bytes), compression};
}

PsdResult<Bytes> decode_layer_channel(const ChannelData& channel, std::uint64_t width, std::uint64_t height,
                                      std::uint16_t depth, bool psb) {
    const PlaneLayout layout{1, width, height, depth, psb};
    if (channel.compression) return decompress_channel_data(*channel.compression, channel.data, layout);
    LF_PSD_LET(const std::uint64_t size, decoded_plane_size(layout));
    if (size == 0) return Bytes{};
    return std::unexpected(PsdError::invalid("channel has no data"));
}

PsdResult<void> write_vma_channel(std::uint16_t depth, const PlaneLayout& layout, ByteView data, Bytes& out) {
    const bool rle = depth == 8;
    LF_PSD_LET(Bytes stream,
               compress_channel_data(Compression::of(rle ? Compression::Kind::Rle : Compression::Kind::Raw), data, layout));
    if (stream.size() > 0xFFFFFFFFull - 23) return std::unexpected(PsdError::limit(TOO_LARGE_FOR_PSD));
    write_u32(out, 1);
    write_u32(out, static_cast<std::uint32_t>(23 + stream.size()));
    write_u32(out, depth);
    write_rect(out, Rect{0, 0, static_cast<std::int32_t>(layout.height), static_cast<std::int32_t>(layout.width)});
    write_u16(out, depth);
    write_u8(out, rle ? 1 : 0);
    write_bytes(out, stream);
    return {};
}

}  // namespace lf::psd
