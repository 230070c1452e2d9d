#pragma once
// Layer comps: for every layer, whether it was visible, where it was and how it
// looked, so that the user can switch between arrangements of one document.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "color/blend_mode.h"
#include "core/reflect.h"
#include "doc/effects.h"
#include "doc/layer_id.h"

namespace lf::doc {

struct Document;

struct CompAppearance {
    Effects effects;
    float opacity = 1;
    float fill_opacity = 1;
    color::BlendMode blend = color::BlendMode::Normal;
    bool operator==(const CompAppearance&) const = default;
};
LF_REFLECT(CompAppearance, effects, opacity, fill_opacity, blend)

struct CompState {
    LayerId layer = 0;
    bool visible = true;
    // Top-left corner of the layer's content bounds; none without bounds.
    std::optional<std::array<std::int32_t, 2>> position;
    CompAppearance appearance;
    bool operator==(const CompState&) const = default;
};
LF_REFLECT(CompState, layer, visible, position, appearance)

struct LayerComp {
    std::uint32_t id = 0;
    std::string name;
    std::string comment;
    // Which parts of the recorded state the comp restores.
    bool apply_visibility = true;
    bool apply_position = true;
    bool apply_appearance = true;
    std::vector<CompState> states;

    // The layers of `states` that the document no longer holds, in the order
    // of `states`.
    std::vector<LayerId> missing_layers(const Document& doc) const;
    bool operator==(const LayerComp&) const = default;
};
LF_REFLECT(LayerComp, id, name, comment, apply_visibility, apply_position, apply_appearance, states)

}  // namespace lf::doc
