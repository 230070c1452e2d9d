#include "psd/tagged_block.h"

#include <algorithm>
#include <cstring>

namespace lf::psd {

namespace {

bool is_signature_at(ByteView data, std::uint64_t p) {
    if (p + 4 > data.size()) return false;
    return std::memcmp(data.data() + p, "8BIM", 4) == 0 || std::memcmp(data.data() + p, "8B64", 4) == 0;
}

}  // namespace

bool uses_long_length(const FourCC& key, bool psb) {
    if (!psb) return false;
    static constexpr FourCC long_keys[] = {
        fourcc("LMsk"), fourcc("Lr16"), fourcc("Lr32"), fourcc("Layr"), fourcc("Mt16"), fourcc("Mt32"),
        fourcc("Mtrn"), fourcc("Alph"), fourcc("FMsk"), fourcc("lnk2"), fourcc("lnk3"), fourcc("lnkE"),
        fourcc("FEid"), fourcc("FXid"), fourcc("FELS"), fourcc("PxSD"), fourcc("artd"), fourcc("extd"),
        fourcc("extn"), fourcc("cinf"), fourcc("pths")};
    return std::find(std::begin(long_keys), std::end(long_keys), key) != std::end(long_keys);
}

PsdResult<TaggedBlockList> read_tagged_blocks(PsdReader& reader, bool psb) {
    TaggedBlockList list;
    const ByteView data = reader.data();
    while (reader.remaining() > 0) {
        if (reader.remaining() < 12 || !is_signature_at(data, reader.pos())) {
            LF_PSD_LET(ByteView rest, reader.take(reader.remaining()));
            list.trailing.assign(rest.begin(), rest.end());
            break;
        }
        TaggedBlock block;
        block.signature = *reader.read_code();
        block.key = *reader.read_code();
        LF_PSD_LET(std::uint64_t len, reader.read_length(uses_long_length(block.key, psb)));
        LF_PSD_LET(ByteView body, reader.take(len));
        block.data.assign(body.begin(), body.end());

        const std::uint64_t p = reader.pos();
        const std::uint64_t r = reader.remaining();
        std::uint64_t pad = 0;
        if (r >= 1 && r <= 3) {
            pad = r;
        } else if (r >= 4 && !is_signature_at(data, p) && r != 4) {
            for (std::uint64_t k = 1; k <= 3; ++k) {
                if (k + 4 <= r && is_signature_at(data, p + k)) {
                    pad = k;
                    break;
                }
            }
        }
        ByteView pad_bytes = *reader.take(pad);
        const std::uint64_t standard = len % 2;
        const bool all_zero = std::all_of(pad_bytes.begin(), pad_bytes.end(), [](std::uint8_t b) { return b == 0; });
        if (pad != standard || !all_zero) block.padding = Bytes(pad_bytes.begin(), pad_bytes.end());
        list.blocks.push_back(std::move(block));
    }
    return list;
}

PsdResult<void> write_tagged_blocks(Bytes& out, const std::vector<TaggedBlock>& blocks, bool psb) {
    for (const TaggedBlock& b : blocks) {
        write_code(out, b.signature);
        write_code(out, b.key);
        LF_PSD_TRY(write_length(out, b.data.size(), uses_long_length(b.key, psb)));
        write_bytes(out, b.data);
        if (b.padding) {
            write_bytes(out, *b.padding);
        } else if (b.data.size() % 2 == 1) {
            out.push_back(0);
        }
    }
    return {};
}

std::optional<std::size_t> find_layer_block(const std::vector<TaggedBlock>& blocks, std::optional<FourCC> key) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const FourCC& k = blocks[i].key;
        if (key ? k == *key : (k == fourcc("Lr16") || k == fourcc("Lr32") || k == fourcc("Layr"))) return i;
    }
    return std::nullopt;
}

}  // namespace lf::psd
