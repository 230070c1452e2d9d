#pragma once
// Vector paths as PSD path records (path resources 2000-2997, "vmsk"/"vsms"
// blocks). Coordinates stay the file's: fractions of the document size.

#include <array>
#include <vector>

#include "psd/bytes.h"

namespace lf::psd {

struct PathRecord {
    std::uint16_t selector = 0;
    std::array<std::uint8_t, 24> data{};
    bool operator==(const PathRecord&) const = default;
};

struct PsdPoint {
    double x = 0;  // horizontal
    double y = 0;  // vertical
    bool operator==(const PsdPoint&) const = default;
};

struct PsdKnot {
    PsdPoint preceding;
    PsdPoint anchor;
    PsdPoint leaving;
    bool linked = true;
    bool operator==(const PsdKnot&) const = default;
};

struct PsdSubpath {
    std::vector<PsdKnot> knots;
    std::uint16_t operation = 0xFFFF;  // 0xFFFF: no length record
    bool closed = false;
    bool operator==(const PsdSubpath&) const = default;
};

struct VectorMaskData {
    std::uint32_t version = 3;
    std::uint32_t flags = 0;
    std::vector<PathRecord> records;
};

std::vector<PathRecord> build_path_records(const std::vector<PsdSubpath>& subpaths, std::uint8_t initial_fill);
std::vector<PsdSubpath> parse_path_records(const std::vector<PathRecord>& records);
Bytes path_records_to_bytes(const std::vector<PathRecord>& records);
// Whole 26-byte records of the bytes; a shorter tail is left out.
std::vector<PathRecord> path_records_from_bytes(ByteView bytes);
Bytes vector_mask_bytes(const VectorMaskData& mask);

}  // namespace lf::psd
