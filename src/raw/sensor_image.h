#pragma once
// Sensor samples of one raw directory: strips or tiles, uncompressed samples
// of 1 to 16 bits, assembled into one row-major buffer.

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/decode_limits.h"
#include "raw/raw_error.h"
#include "raw/raw_image.h"
#include "raw/tiff_reader.h"

namespace lf::raw {

struct SensorImage {
    std::vector<std::uint16_t> samples;
    std::uint64_t width = 0, height = 0, samples_per_pixel = 1;
    std::uint32_t bits_per_sample = 1;
};

struct SensorChunk {
    std::uint64_t x = 0, y = 0, width = 0, height = 0;
    std::uint64_t offset = 0, byte_count = 0;
};

RawResult<std::vector<SensorChunk>> list_sensor_chunks(const TiffReader& r, std::span<const TiffEntry> entries,
                                                       std::uint64_t width, std::uint64_t height);

RawResult<SensorImage> read_sensor_image(const TiffReader& r, std::span<const TiffEntry> entries,
                                         const codecs::DecodeLimits& limits, bool unfold_2x2);

}  // namespace lf::raw
