#pragma once
// Stored form of a layer comp: what it restores, and per layer the recorded
// visibility, position and appearance (each null when not recorded).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "color/blend_mode.h"
#include "core/reflect.h"
#include "format/manifest/effects_m.h"
#include "records/record.h"

namespace lf::format::manifest {

struct CompAppearanceM {
    color::BlendMode blend = color::BlendMode::Normal;
    float opacity = 1;
    float fill_opacity = 1;
    EffectsM effects;
    bool operator==(const CompAppearanceM&) const = default;
};
LF_REFLECT(CompAppearanceM, blend, opacity, fill_opacity, effects)

struct CompStateM {
    std::uint64_t layer = 0;
    std::optional<bool> visible;
    // Top-left corner of the layer's content bounds.
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
    std::optional<CompAppearanceM> appearance;
    bool operator==(const CompStateM&) const = default;
};
LF_REFLECT(CompStateM, layer, visible, position, appearance)
LF_RECORD_JSON(CompStateM, field(&Self::visible).defaulted(), field(&Self::position).defaulted(),
               field(&Self::appearance).defaulted())

struct LayerCompM {
    std::uint32_t id = 0;
    std::string name;
    std::string comment;
    bool apply_visibility = true;
    bool apply_position = true;
    bool apply_appearance = true;
    std::vector<CompStateM> states;
    bool operator==(const LayerCompM&) const = default;
};
LF_REFLECT(LayerCompM, id, name, comment, apply_visibility, apply_position, apply_appearance, states)
LF_RECORD_JSON(LayerCompM, field(&Self::comment).defaulted(), field(&Self::states).defaulted())

}  // namespace lf::format::manifest
