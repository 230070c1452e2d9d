#include "raw/sensor_image.h"

#include <algorithm>
#include <cstring>

#include <fmt/core.h>

#include "core/parallel.h"
#include "raw/lossless_jpeg.h"

namespace lf::raw {
namespace {

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }

struct ChunkJob {
    const std::vector<SensorChunk>& chunks;
    std::uint64_t image_width, image_height;
    std::span<const std::byte> file;
    std::uint32_t compression;
    std::uint64_t samples_per_pixel;
    std::uint32_t bits;
    bool little_endian;
    bool tiled;
    bool unfold_2x2;
    const codecs::DecodeLimits& limits;
};

// Decodes one lossless-JPEG piece and copies it into its rectangle. The frame
// is counted against the caller's limits before it is allocated, and lives
// only for this task, so the scratch held at once is bounded by the number of
// worker threads times the limits rather than by the number of pieces.
RawResult<void> decode_ljpeg_chunk_into(const ChunkJob& job, const SensorChunk& c, std::uint64_t rows,
                                        std::uint64_t cols, std::span<std::uint16_t> image) {
    const auto bytes = job.file.subspan(static_cast<std::size_t>(c.offset), static_cast<std::size_t>(c.byte_count));
    auto header = parse_lossless_jpeg(bytes);
    if (!header) return std::unexpected(header.error());
    const std::uint64_t spp = job.samples_per_pixel;
    const std::uint64_t frame_pixels = std::uint64_t{header->width} * header->height;
    const std::uint64_t frame_bytes = frame_pixels * header->components * 2;
    if (frame_pixels > job.limits.max_pixels)
        return std::unexpected(RawError::limit(fmt::format("{} pixels exceed {}", frame_pixels, job.limits.max_pixels)));
    if (frame_bytes > job.limits.max_alloc)
        return std::unexpected(RawError::limit(fmt::format("{} bytes exceed {}", frame_bytes, job.limits.max_alloc)));
    std::uint64_t max_samples = 0;
    if (__builtin_mul_overflow(4 * c.width, c.height, &max_samples) ||
        __builtin_mul_overflow(max_samples, spp, &max_samples))
        max_samples = UINT64_MAX;
    auto frame = decode_lossless_jpeg(bytes, max_samples);
    if (!frame) return std::unexpected(frame.error());
    if (frame->samples.size() < rows * c.width * spp)
        return std::unexpected(RawError::malformed("lossless JPEG tile is smaller than its tile"));
    const bool unfold = job.unfold_2x2 && frame->components == 4 && spp == 1 && 2ull * frame->width == c.width &&
                        2ull * frame->height == c.height;
    auto sample_at = [&](std::uint64_t r, std::uint64_t i) -> std::uint16_t {
        if (!unfold) return frame->samples[r * c.width * spp + i];
        // Piece position (r, i) holds component ((r & 1) * 2 + (i & 1)) of frame pixel (r / 2, i / 2).
        return frame->samples[((r / 2) * frame->width + i / 2) * 4 + (r & 1) * 2 + (i & 1)];
    };
    for (std::uint64_t r = 0; r < rows; ++r) {
        std::uint16_t* d = image.data() + ((c.y + r) * job.image_width + c.x) * spp;
        for (std::uint64_t i = 0; i < cols * spp; ++i) d[i] = sample_at(r, i);
    }
    return {};
}

// Decodes one uncompressed piece straight into its rectangle of the image.
RawResult<void> decode_chunk_into(const ChunkJob& job, std::size_t index, std::span<std::uint16_t> image) {
    const SensorChunk& c = job.chunks[index];
    std::uint64_t end = 0;
    if (__builtin_add_overflow(c.offset, c.byte_count, &end) || end > job.file.size())
        return std::unexpected(RawError::malformed("raw data lies outside the file"));
    if (c.y >= job.image_height || c.x >= job.image_width) return {};
    const std::uint64_t rows = std::min(job.image_height - c.y, c.height);
    const std::uint64_t cols = std::min(job.image_width - c.x, c.width);
    const std::uint64_t spp = job.samples_per_pixel;
    const auto* src = reinterpret_cast<const std::uint8_t*>(job.file.data() + c.offset);
    // Piece sizes are bounded by the limits-checked image (tile sides <= 65536).
    const std::uint64_t f = c.width * spp;
    const std::uint64_t total = f * rows;
    // A tile stores its full nominal size even where it overhangs the image,
    // so whether its samples are whole 16-bit words is judged on that size;
    // judged on the rows inside the image, packed data in an edge tile would
    // pass for words and decode as garbage.
    const std::uint64_t word_total = job.tiled ? f * c.height : total;
    auto dst_row = [&](std::uint64_t r) {
        return image.data() + ((c.y + r) * job.image_width + c.x) * spp;
    };
    const std::uint64_t copy = cols * spp;
    if (job.compression == 7) return decode_ljpeg_chunk_into(job, c, rows, cols, image);
    if (job.bits == 16 || (job.bits > 8 && c.byte_count / 2 >= word_total)) {
        if (c.byte_count / 2 < total) return std::unexpected(RawError::malformed("uncompressed raw data is truncated"));
        for (std::uint64_t r = 0; r < rows; ++r) {
            const std::uint8_t* s = src + 2 * r * f;
            std::uint16_t* d = dst_row(r);
            if (job.little_endian) {
                std::memcpy(d, s, copy * 2);
            } else {
                for (std::uint64_t i = 0; i < copy; ++i)
                    d[i] = static_cast<std::uint16_t>((s[2 * i] << 8) | s[2 * i + 1]);
            }
        }
        return {};
    }
    if (job.bits == 8) {
        if (c.byte_count < total) return std::unexpected(RawError::malformed("uncompressed raw data is truncated"));
        for (std::uint64_t r = 0; r < rows; ++r) {
            const std::uint8_t* s = src + r * f;
            std::uint16_t* d = dst_row(r);
            for (std::uint64_t i = 0; i < copy; ++i) d[i] = s[i];
        }
        return {};
    }
    const std::uint64_t row_bytes = ceil_div(job.bits * f, 8);
    if (row_bytes != 0 && c.byte_count / row_bytes < rows)
        return std::unexpected(RawError::malformed("uncompressed raw data is truncated"));
    const std::uint32_t mask = (1u << job.bits) - 1u;
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::uint8_t* s = src + r * row_bytes;
        std::uint16_t* d = dst_row(r);
        std::uint64_t acc = 0, pos = 0;
        unsigned held = 0;
        for (std::uint64_t i = 0; i < copy; ++i) {
            while (held < job.bits) {
                acc = (acc << 8) | (pos < row_bytes ? s[pos] : 0u);
                ++pos;
                held += 8;
            }
            d[i] = static_cast<std::uint16_t>((acc >> (held - job.bits)) & mask);
            held -= job.bits;
            acc &= (std::uint64_t{1} << held) - 1;
        }
    }
    return {};
}

}  // namespace

RawResult<std::vector<SensorChunk>> list_sensor_chunks(const TiffReader& r, std::span<const TiffEntry> entries,
                                                       std::uint64_t width, std::uint64_t height) {
    std::vector<SensorChunk> out;
    auto tw = find_u32(r, entries, 322), tl = find_u32(r, entries, 323);
    if (tw && tl) {
        if (*tw < 1 || *tw > 65536 || *tl < 1 || *tl > 65536) return std::unexpected(RawError::malformed("bad tile size"));
        const std::uint64_t across = ceil_div(width, *tw), down = ceil_div(height, *tl);
        std::uint64_t n = 0;
        if (__builtin_mul_overflow(across, down, &n)) return std::unexpected(RawError::malformed("too many tiles"));
        auto offs = find_u32_values(r, entries, 324), counts = find_u32_values(r, entries, 325);
        if (offs.size() < n || counts.size() < n) return std::unexpected(RawError::malformed("missing tile offsets"));
        out.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t j = 0; j < n; ++j)
            out.push_back({std::uint64_t{*tw} * (j % across), std::uint64_t{*tl} * (j / across), *tw, *tl, offs[j], counts[j]});
        return out;
    }
    std::uint64_t rps = height;
    if (auto v = find_u32(r, entries, 278); v && *v != 0) rps = std::min<std::uint64_t>(*v, height);
    const std::uint64_t strips = height == 0 ? 0 : ceil_div(height, std::max<std::uint64_t>(rps, 1));
    auto offs = find_u32_values(r, entries, 273), counts = find_u32_values(r, entries, 279);
    if (offs.size() < strips) return std::unexpected(RawError::malformed("missing strip offsets"));
    if (counts.size() < strips) {
        if (strips != 1) return std::unexpected(RawError::malformed("missing strip byte counts"));
        counts.assign(1, static_cast<std::uint32_t>(0));
        const std::uint64_t len = r.data.size();
        out.push_back({0, 0, width, rps, offs[0], offs[0] < len ? len - offs[0] : 0});
        return out;
    }
    for (std::uint64_t i = 0; i < strips; ++i) out.push_back({0, i * rps, width, rps, offs[i], counts[i]});
    return out;
}

RawResult<SensorImage> read_sensor_image(const TiffReader& r, std::span<const TiffEntry> entries,
                                         const codecs::DecodeLimits& limits, bool unfold_2x2) {
    auto w = find_u32(r, entries, 256);
    if (!w) return std::unexpected(RawError::malformed("raw image has no width"));
    auto h = find_u32(r, entries, 257);
    if (!h) return std::unexpected(RawError::malformed("raw image has no height"));
    const std::uint32_t spp = find_u32(r, entries, 277).value_or(1);
    if (spp < 1 || spp > 4) return std::unexpected(RawError::unsupported(fmt::format("{} samples per pixel", spp)));
    if (find_u32(r, entries, 339) == 3u) return std::unexpected(RawError::unsupported("floating-point raw data"));
    const std::uint32_t bits = find_u32(r, entries, 258).value_or(1);
    if (bits < 1 || bits > 16) return std::unexpected(RawError::unsupported(fmt::format("{}-bit raw samples", bits)));
    if (spp >= 2 && find_u32(r, entries, 284) == 2u) return std::unexpected(RawError::unsupported("planar raw data"));
    const std::uint32_t compression = find_u32(r, entries, 259).value_or(1);
    switch (compression) {
        case 1: break;
        case 7: break;
        case 8: return std::unexpected(RawError::unsupported("Deflate-compressed (floating-point) DNG"));
        case 32767: return std::unexpected(RawError::unsupported("Sony compressed ARW"));
        case 34713: return std::unexpected(RawError::unsupported("Nikon compressed NEF"));
        case 34892: return std::unexpected(RawError::unsupported("lossy-compressed DNG"));
        case 52546: return std::unexpected(RawError::unsupported("JPEG XL-compressed DNG"));
        case 65535: return std::unexpected(RawError::unsupported("Pentax compressed PEF"));
        default: return std::unexpected(RawError::unsupported(fmt::format("raw compression scheme {}", compression)));
    }
    if (auto ok = check_raw_limits(limits, *w, *h, 2ull * spp); !ok) return std::unexpected(ok.error());
    auto chunks = list_sensor_chunks(r, entries, *w, *h);
    if (!chunks) return std::unexpected(chunks.error());
    SensorImage img;
    img.width = *w;
    img.height = *h;
    img.samples_per_pixel = spp;
    img.bits_per_sample = bits;
    img.samples.assign(static_cast<std::size_t>(img.width * img.height * spp), 0);
    const ChunkJob job{*chunks, img.width, img.height, r.data, compression, spp, bits, r.little_endian,
                       find_u32(r, entries, 322) && find_u32(r, entries, 323), unfold_2x2, limits};
    // Strips and tiles come from distinct grid cells, so each piece writes a
    // rectangle of its own and the pieces decode in parallel without locks.
    std::vector<RawResult<void>> results(chunks->size());
    std::span<std::uint16_t> image(img.samples);
    core::parallel_for(chunks->size(), [&](std::size_t i) { results[i] = decode_chunk_into(job, i, image); });
    for (auto& res : results)
        if (!res) return std::unexpected(res.error());
    return img;
}

}  // namespace lf::raw
