#pragma once
// Which channels an open document shows and which one edits are restricted
// to: the Channels panel's eye toggles and target, the quick-mask overlay and
// the layer-mask views. Kept beside the document, never saved with it.

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "doc/document.h"
#include "engine/command.h"

namespace lf::engine {

struct CompositeTarget {
    bool operator==(const CompositeTarget&) const = default;
};
struct ColorTarget {
    std::size_t index = 0;
    bool operator==(const ColorTarget&) const = default;
};
// An extra (alpha or spot) channel by its position in Document::channels.
struct AlphaTarget {
    std::size_t index = 0;
    bool operator==(const AlphaTarget&) const = default;
};
using ChannelTarget = std::variant<CompositeTarget, ColorTarget, AlphaTarget>;

enum class MaskViewMode : std::uint8_t { Gray, Overlay };

struct LayerMaskView {
    doc::LayerId layer = 0;
    MaskViewMode mode = MaskViewMode::Gray;
    bool operator==(const LayerMaskView&) const = default;
};

// Colour channels of a mode: 1 for Bitmap, Grayscale and Duotone, 4 for
// Cmyk, 3 for the others.
std::size_t color_channel_count(color::ColorMode mode);

struct ChannelView {
    ChannelTarget target = CompositeTarget{};
    // Per colour channel, true when hidden; an index past the end is shown.
    std::vector<bool> color_hidden;
    // Per extra channel, true when shown; an index past the end is hidden.
    std::vector<bool> alpha_visible;
    bool quick_mask_hidden = false;
    std::optional<LayerMaskView> layer_mask;

    bool operator==(const ChannelView&) const = default;

    void set_color_visible(std::size_t index, bool visible);
    void set_alpha_visible(std::size_t index, bool visible);
    // The mask of the layer whose mask is viewed; none when there is no view
    // or the layer does not resolve or has no mask.
    const doc::LayerMask* mask_layer_mask(const doc::Document& document) const;
    // Whether the canvas can show the ordinary composite.
    bool shows_plain_composite(const doc::Document& document) const;
    // Keeps the view in range of `document` (the active layer decides whether
    // a layer-mask view survives).
    void clamp_to(const doc::Document& document, std::optional<doc::LayerId> active_layer);

    // {"target":{"kind":"composite"}|{"kind":"color","index":i}|{"kind":"alpha","index":i},
    //  "colorHidden":[...],"alphaVisible":[...],"quickMaskHidden":bool,
    //  "layerMask":null|{"layer":id,"mode":"gray"|"overlay"}}
    Json to_json() const;
};

}  // namespace lf::engine
