#pragma once
// Blend If: per-channel ranges that limit where a layer blends, by the values
// of this layer and of the layers underneath. Entry i holds the ranges of
// Blend If channel i: in Indexed, Rgb, Cmyk, Lab and Multichannel documents
// entry 0 is the composite ("gray") and entries 1..n the colour channels in
// order; in Bitmap, Grayscale and Duotone documents the single channel is
// entry 1. Missing entries count as full, so an empty list lets everything
// through, and the list never ends with a full entry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/reflect.h"

namespace lf::doc {

// Black and white points on the 0..255 scale, each split into (low, high); a
// split slider has low below high. The full range is black 0/0, white 255/255.
struct BlendRange {
    std::array<std::uint8_t, 2> black{0, 0};
    std::array<std::uint8_t, 2> white{255, 255};

    bool is_full() const { return black[0] == 0 && black[1] == 0 && white[0] == 255 && white[1] == 255; }
    bool operator==(const BlendRange&) const = default;
};
LF_REFLECT(BlendRange, black, white)

// The ranges of one channel: this layer's, then the underlying layers'.
struct BlendIfEntry {
    BlendRange this_layer;
    BlendRange underlying;

    // The stored eight bytes: this layer black low, black high, white low,
    // white high, then the same four for the underlying layers.
    static BlendIfEntry from_bytes(const std::array<std::uint8_t, 8>& b);
    std::array<std::uint8_t, 8> to_bytes() const;
    bool is_full() const { return this_layer.is_full() && underlying.is_full(); }
    bool operator==(const BlendIfEntry&) const = default;
};
LF_REFLECT(BlendIfEntry, this_layer, underlying)

struct BlendIf {
    std::vector<BlendIfEntry> ranges;

    // Every entry is full (true for an empty list).
    bool is_default() const;
    // The entry of a channel; the full entry when the list does not reach it.
    BlendIfEntry channel(std::size_t index) const;
    // Stores the entry of a channel, padding with full entries, then drops
    // full entries from the end.
    void set_channel(std::size_t index, const BlendIfEntry& entry);
    void set_channel(std::size_t index, const std::array<std::uint8_t, 8>& bytes) {
        set_channel(index, BlendIfEntry::from_bytes(bytes));
    }
    bool operator==(const BlendIf&) const = default;
};
LF_REFLECT(BlendIf, ranges)

}  // namespace lf::doc
