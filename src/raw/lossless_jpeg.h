#pragma once
// Lossless JPEG (ITU-T T.81 process 14: Huffman-coded, predictive, one frame,
// one interleaved scan) as stored in camera raw strips, tiles and slices.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raw/raw_error.h"

namespace lf::raw {

struct HuffmanTable {
    std::array<std::uint16_t, 8192> lookup{};  // (length << 8) | symbol for codes up to 13 bits
    std::array<std::int32_t, 8192> fast{};     // (difference << 8) | bits consumed
    std::vector<std::uint8_t> values;
    std::array<std::uint32_t, 17> val_offset{};
    std::array<std::int32_t, 17> max_code{};
    std::array<std::int32_t, 17> min_code{};
};

struct LosslessJpegHeader {
    std::vector<HuffmanTable> tables;  // one per scan component
    std::span<const std::byte> data;   // everything after the SOS segment
    std::uint32_t width = 0, height = 0, components = 0;
    std::uint8_t precision = 0;
    std::uint32_t restart_interval = 0;
    std::uint32_t predictor = 1;
    std::uint32_t point_transform = 0;
};

struct LosslessJpegImage {
    std::uint32_t width = 0, height = 0, components = 0;
    std::uint8_t precision = 0;
    std::vector<std::uint16_t> samples;  // row-major, components interleaved
};

RawResult<LosslessJpegHeader> parse_lossless_jpeg(std::span<const std::byte> bytes);
RawResult<LosslessJpegImage> decode_lossless_jpeg(std::span<const std::byte> bytes, std::uint64_t max_samples);

}  // namespace lf::raw
