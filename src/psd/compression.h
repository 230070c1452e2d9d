#pragma once
// Channel streams: raw, RLE (PackBits with a row-count table), ZIP and ZIP with
// the prediction filter. Stateless: different channels may be compressed and
// decompressed on several threads at once.

#include <cstdint>
#include <optional>

#include "psd/bytes.h"

namespace lf::psd {

struct Compression {
    enum class Kind { Raw, Rle, Zip, ZipPrediction, Unknown };
    Kind kind = Kind::Raw;
    std::uint16_t code = 0;

    static Compression from_code(std::uint16_t code);
    static Compression of(Kind kind) { return from_code(static_cast<std::uint16_t>(kind)); }
    bool operator==(const Compression&) const = default;
};

struct PlaneLayout {
    std::uint64_t planes = 1;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint16_t depth = 8;
    bool psb = false;
};

// One channel of a layer record: its compression (absent when the stored data
// length was 0) and the stored bytes after the compression code.
struct ChannelData {
    std::int16_t id = 0;
    std::optional<Compression> compression;
    Bytes data;
    bool operator==(const ChannelData&) const = default;
};

struct CompressedPlane {
    Bytes data;
    Compression compression;
};

// Bytes of one row: ceil(width / 8) at depth 1, else width * max(depth / 8, 1) (saturating).
std::uint64_t row_length(const PlaneLayout& layout);
PsdResult<std::uint64_t> decoded_plane_size(const PlaneLayout& layout);

PsdResult<Bytes> decompress_channel_data(Compression compression, ByteView data, const PlaneLayout& layout);
PsdResult<Bytes> compress_channel_data(Compression compression, ByteView data, const PlaneLayout& layout);
PsdResult<CompressedPlane> compress_plane_for_export(Compression compression, ByteView data,
                                                     const PlaneLayout& layout);
PsdResult<Bytes> decode_layer_channel(const ChannelData& channel, std::uint64_t width, std::uint64_t height,
                                      std::uint16_t depth, bool psb);
// One pattern channel record of a virtual memory array; appends nothing on error.
PsdResult<void> write_vma_channel(std::uint16_t depth, const PlaneLayout& layout, ByteView data, Bytes& out);

// Building blocks, exposed for the container's merged-image check and for tests.
Bytes zlib_compress(ByteView data);
PsdResult<Bytes> zlib_decompress_exact(ByteView data, std::uint64_t expected);
// Streams the inflation through a small scratch buffer: succeeds when the stream
// yields at least `expected` bytes; stops at expected + 1 MiB. A corrupt or
// unfinished stream fails.
PsdResult<void> zlib_check_size(ByteView data, std::uint64_t expected);
void packbits_encode_row(ByteView row, Bytes& out);
// Decodes one row into exactly row_len bytes at `out`.
PsdResult<void> packbits_decode_row(ByteView input, std::uint64_t row_len, std::uint8_t* out);
PsdResult<void> apply_prediction(std::span<std::uint8_t> bytes, const PlaneLayout& layout);
PsdResult<void> undo_prediction(std::span<std::uint8_t> bytes, const PlaneLayout& layout);

}  // namespace lf::psd
