#pragma once
// Tagged block lists: the "8BIM"/"8B64" framed blocks at the end of the layer
// and mask section and of every layer record. Signatures, keys and non-standard
// padding are kept so that a list read and written again gives the same bytes.

#include <optional>
#include <vector>

#include "psd/bytes.h"

namespace lf::psd {

struct TaggedBlock {
    FourCC signature = fourcc("8BIM");
    FourCC key{};
    Bytes data;
    // Absent: the standard padding (one zero byte after odd data). Present: the
    // exact bytes that followed the data in the file.
    std::optional<Bytes> padding;
    bool operator==(const TaggedBlock&) const = default;
};

struct TaggedBlockList {
    std::vector<TaggedBlock> blocks;
    Bytes trailing;  // bytes at the end that do not start a block
};

bool uses_long_length(const FourCC& key, bool psb);
// Consumes the reader to its end.
PsdResult<TaggedBlockList> read_tagged_blocks(PsdReader& reader, bool psb);
PsdResult<void> write_tagged_blocks(Bytes& out, const std::vector<TaggedBlock>& blocks, bool psb);
// With a key, the first block with it; without, the first "Lr16", "Lr32" or "Layr".
std::optional<std::size_t> find_layer_block(const std::vector<TaggedBlock>& blocks,
                                            std::optional<FourCC> key = std::nullopt);

}  // namespace lf::psd
