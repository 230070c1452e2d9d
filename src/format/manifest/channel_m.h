#pragma once
// Stored form of an alpha or spot channel (and of the quick mask). A spot
// channel stores [ink colour, solidity]; the overlay colour, opacity and
// meaning default to opaque red, 0.5 and masked areas.

#include <optional>
#include <string>
#include <utility>

#include "color/color.h"
#include "core/reflect.h"
#include "doc/document_records.h"
#include "format/manifest/surface_m.h"
#include "records/record.h"

namespace lf::format::manifest {

struct ChannelM {
    std::string name;
    SurfaceM surface;
    std::optional<std::pair<color::Color, float>> spot;
    color::Color color = color::Color::rgb(1, 0, 0);
    float opacity = 0.5f;
    doc::ChannelIndicates indicates = doc::ChannelIndicates::MaskedAreas;
    bool operator==(const ChannelM&) const = default;
};
LF_REFLECT(ChannelM, name, surface, spot, color, opacity, indicates)
LF_RECORD_JSON(ChannelM, field(&Self::color).defaulted(), field(&Self::opacity).defaulted(),
               field(&Self::indicates).defaulted())

}  // namespace lf::format::manifest
