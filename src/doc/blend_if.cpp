#include "doc/blend_if.h"

namespace lf::doc {

BlendIfEntry BlendIfEntry::from_bytes(const std::array<std::uint8_t, 8>& b) {
    return {BlendRange{{b[0], b[1]}, {b[2], b[3]}}, BlendRange{{b[4], b[5]}, {b[6], b[7]}}};
}

std::array<std::uint8_t, 8> BlendIfEntry::to_bytes() const {
    return {this_layer.black[0], this_layer.black[1], this_layer.white[0], this_layer.white[1],
            underlying.black[0], underlying.black[1], underlying.white[0], underlying.white[1]};
}

bool BlendIf::is_default() const {
    for (const auto& e : ranges)
        if (!e.is_full()) return false;
    return true;
}

BlendIfEntry BlendIf::channel(std::size_t index) const { return index < ranges.size() ? ranges[index] : BlendIfEntry{}; }

void BlendIf::set_channel(std::size_t index, const BlendIfEntry& entry) {
    // A full entry past the end would be padded and then trimmed away again,
    // so it is not stored (nor padding allocated for a far index).
    if (index < ranges.size()) ranges[index] = entry;
    else if (!entry.is_full()) {
        ranges.resize(index + 1);
        ranges[index] = entry;
    }
    while (!ranges.empty() && ranges.back().is_full()) ranges.pop_back();
}

}  // namespace lf::doc
