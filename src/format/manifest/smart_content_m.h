#pragma once
// The stored content of a smart-object layer: its source (embedded blob or
// linked path), placement, smart filter stack, rendered cache, kept PSD data,
// filter mask, warp, stack mode and perspective.
//
// Reading: `source`, `transform` and `smart_filters` are required; in the
// array form `cache` and `psd_raw` must follow them (possibly null);
// `filters_enabled` defaults to true (null refused); the mask, warp, stack mode
// and perspective default to none. Writing leaves out only `perspective`, when
// there is none.
//
// Stored text is carried, never acted on: a linked source's path and a
// filter's command and parameters are not opened or run while reading.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/reflect.h"
#include "doc/layer.h"
#include "format/manifest/mask_m.h"
#include "format/manifest/smart_source_m.h"
#include "format/manifest/surface_m.h"
#include "format/manifest/warp_json.h"
#include "geom/affine.h"
#include "records/record.h"

namespace lf::format::manifest {

struct SmartContentM {
    SmartSourceM source;
    geom::Affine transform;
    // Bottom first.
    std::vector<doc::SmartFilter> smart_filters;
    std::optional<SurfaceM> cache;
    std::optional<std::string> psd_raw;
    bool filters_enabled = true;
    std::optional<MaskM> filter_mask;
    std::optional<geom::Warp> warp;
    std::optional<doc::StackMode> stack_mode;
    std::optional<std::array<double, 9>> perspective;
    bool operator==(const SmartContentM&) const = default;
};
LF_REFLECT(SmartContentM, source, transform, smart_filters, cache, psd_raw, filters_enabled, filter_mask, warp,
           stack_mode, perspective)
LF_RECORD_JSON(SmartContentM, field(&Self::filters_enabled).defaulted(), field(&Self::filter_mask).defaulted(),
               field(&Self::warp).defaulted(), field(&Self::stack_mode).defaulted(),
               field(&Self::perspective).defaulted().skip_if_none())

}  // namespace lf::format::manifest
