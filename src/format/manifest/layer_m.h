#pragma once
// Stored form of a layer and of what it holds.
//
// A layer record has 25 keys in a fixed order; the optional records are
// written as null when absent, and the blending options after `link_group` are
// left out while they hold their defaults (`blend_clipped` is the one whose
// default is true). The content is an object tagged by "kind": "raster",
// "group", "adjustment", "fill", "text", "shape" or "smart", with the kind's
// members beside the tag. A group's content holds its child layers, bottom
// first, in the same form as the document's top list.
//
// Surfaces stay SurfaceM records, blobs stay hash texts and PSD block keys
// stay hex texts here; building document layers from them is the loader's.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "color/blend_mode.h"
#include "core/reflect.h"
#include "doc/adjustment.h"
#include "doc/adjustment_json.h"
#include "doc/artboard.h"
#include "doc/blend_if.h"
#include "doc/blend_if_json.h"
#include "doc/fill.h"
#include "doc/fill_json.h"
#include "doc/layer.h"
#include "doc/path.h"
#include "doc/path_json.h"
#include "format/manifest/effects_m.h"
#include "format/manifest/mask_m.h"
#include "format/manifest/shape_content_m.h"
#include "format/manifest/smart_content_m.h"
#include "format/manifest/surface_m.h"
#include "format/manifest/text_content_m.h"
#include "format/manifest/video_source_json.h"
#include "records/record.h"

namespace lf::format::manifest {

// A kept PSD tagged block: [key as 8 hex digits, blob hash].
using PsdBlockM = std::pair<std::string, std::string>;

// Pixels rendered from a fill, with the fill they were rendered from.
struct FillCacheM {
    doc::Fill fill;
    SurfaceM surface;
    bool operator==(const FillCacheM&) const = default;
};
LF_REFLECT(FillCacheM, fill, surface)

// The frames of a video layer and where they came from (a file path is
// kept as text and never opened by reading).
struct VideoDataM {
    std::vector<SurfaceM> frames;
    doc::VideoSource source;
    float fps = 30;
    bool show_altered = false;
    bool operator==(const VideoDataM&) const = default;
};
LF_REFLECT(VideoDataM, frames, source, fps, show_altered)
LF_RECORD_JSON(VideoDataM, field(&Self::show_altered).defaulted())

// ---- content kinds ---------------------------------------------------------------

struct RasterContentM {
    SurfaceM surface;
    bool operator==(const RasterContentM&) const = default;
};
LF_REFLECT(RasterContentM, surface)

struct LayerM;

struct GroupContentM {
    // Bottom first.
    std::vector<LayerM> children;
    bool expanded = true;
    std::optional<doc::Artboard> artboard;
    std::vector<PsdBlockM> divider_blocks;
    bool operator==(const GroupContentM&) const;
};
LF_REFLECT(GroupContentM, children, expanded, artboard, divider_blocks)
LF_RECORD_JSON(GroupContentM, field(&Self::artboard).defaulted(),
               field(&Self::divider_blocks).defaulted().skip_if([](const std::vector<PsdBlockM>& b) { return b.empty(); }))

struct AdjustmentContentM {
    doc::Adjustment adjustment;
    bool operator==(const AdjustmentContentM&) const = default;
};
LF_REFLECT(AdjustmentContentM, adjustment)

struct FillContentM {
    doc::Fill fill;
    bool operator==(const FillContentM&) const = default;
};
LF_REFLECT(FillContentM, fill)

struct ContentM : std::variant<RasterContentM, GroupContentM, AdjustmentContentM, FillContentM, TextContentM,
                               ShapeContentM, SmartContentM> {
    using variant::variant;
};
LF_JSON_TAGGED(ContentM, "kind", fields<RasterContentM>("raster"), fields<GroupContentM>("group"),
               fields<AdjustmentContentM>("adjustment"), fields<FillContentM>("fill"), fields<TextContentM>("text"),
               fields<ShapeContentM>("shape"), fields<SmartContentM>("smart"))

// ---- the layer -----------------------------------------------------------------------

struct LayerM {
    std::uint64_t id = 0;
    std::string name;
    bool visible = true;
    doc::Locks locks;
    color::BlendMode blend = color::BlendMode::Normal;
    float opacity = 1;
    float fill_opacity = 1;
    bool clipped = false;
    std::optional<MaskM> mask;
    std::optional<doc::VectorMask> vector_mask;
    EffectsM effects;
    doc::LabelColor label = doc::LabelColor::None;
    ContentM content;
    std::vector<PsdBlockM> psd_blocks;
    std::optional<std::uint32_t> psd_id;
    std::optional<FillCacheM> fill_cache;
    std::optional<std::uint64_t> link_group;
    // Bit i set: colour channel i takes no part in blending.
    std::uint32_t excluded_channels = 0;
    doc::BlendIf blend_if;
    doc::Knockout knockout = doc::Knockout::None;
    bool blend_clipped = true;
    bool blend_interior = false;
    bool mask_hides_effects = false;
    bool vector_mask_hides_effects = false;
    std::optional<VideoDataM> video;
    bool operator==(const LayerM&) const = default;
};
inline bool GroupContentM::operator==(const GroupContentM&) const = default;
LF_REFLECT(LayerM, id, name, visible, locks, blend, opacity, fill_opacity, clipped, mask, vector_mask, effects, label,
           content, psd_blocks, psd_id, fill_cache, link_group, excluded_channels, blend_if, knockout, blend_clipped,
           blend_interior, mask_hides_effects, vector_mask_hides_effects, video)
LF_RECORD_JSON(LayerM,
               field(&Self::vector_mask).defaulted(),
               field(&Self::link_group).defaulted(),
               field(&Self::excluded_channels).defaulted().skip_if_default(),
               field(&Self::blend_if).defaulted().skip_if(&doc::BlendIf::is_default),
               field(&Self::knockout).defaulted().skip_if_default(),
               field(&Self::blend_clipped).defaulted().skip_if_default(),
               field(&Self::blend_interior).defaulted().skip_if_default(),
               field(&Self::mask_hides_effects).defaulted().skip_if_default(),
               field(&Self::vector_mask_hides_effects).defaulted().skip_if_default(),
               field(&Self::video).defaulted())

}  // namespace lf::format::manifest
