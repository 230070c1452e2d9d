#pragma once
// DNG opcode lists: the GainMap opcodes are kept; every other opcode is named
// so the reader can say which processing steps were not applied.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "raw/raw_image.h"
#include "raw/tiff_reader.h"

namespace lf::raw {

struct OpcodeListContents {
    std::vector<GainMap> gain_maps;
    std::vector<std::string> names;  // opcodes not kept, each once, in order of first appearance
};

std::optional<OpcodeListContents> read_opcode_list(const TiffReader& r, std::span<const TiffEntry> entries,
                                                   std::uint16_t tag);

}  // namespace lf::raw
