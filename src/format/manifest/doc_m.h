#pragma once
// Stored form of the document: the root record of manifest.json and the
// document record with its 29 keys, in the order written.
//
// Eleven keys are required (`id` to `channels`, `guides`, `metadata`,
// `global_light`); `icc_profile` and `selection` may be null but must be
// there in the array form; the keys from `paths` on may be left out and take
// their defaults. `slices` is written only when there is a slice or a slice
// group name, so an empty document's text has no `slices` key.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "color/pixel_format.h"
#include "core/reflect.h"
#include "doc/adjustment_json.h"
#include "doc/document_records.h"
#include "doc/document_records_json.h"
#include "doc/document_values_json.h"
#include "doc/duotone.h"
#include "doc/measurement.h"
#include "doc/measurement_json.h"
#include "doc/path.h"
#include "doc/path_json.h"
#include "doc/slices.h"
#include "doc/text.h"
#include "doc/text_json.h"
#include "format/manifest/channel_m.h"
#include "format/manifest/duotone_m.h"
#include "format/manifest/layer_comp_m.h"
#include "format/manifest/layer_m.h"
#include "format/manifest/metadata_m.h"
#include "format/manifest/named_path_m.h"
#include "format/manifest/pattern_m.h"
#include "format/manifest/surface_m.h"
#include "geom/point.h"
#include "records/record.h"

namespace lf::format::manifest {

// Slices are stored when there is something to keep: a slice or a group name.
inline bool slices_empty(const doc::Slices& s) { return s.list.empty() && s.group_name.empty(); }

struct DocM {
    std::uint64_t id = 0;
    std::string name;
    geom::Size size;
    float resolution_dpi = 72;
    color::ColorMode mode = color::ColorMode::Rgb;
    color::SampleType depth = color::SampleType::U8;
    // Blob hash of the embedded ICC profile.
    std::optional<std::string> icc_profile;
    // Bottom first.
    std::vector<LayerM> layers;
    std::vector<ChannelM> channels;
    doc::Guides guides;
    std::optional<SurfaceM> selection;
    MetadataM metadata;
    doc::GlobalLight global_light;
    std::vector<NamedPathM> paths;
    std::optional<doc::Path> work_path;
    std::optional<doc::ClippingPath> clipping_path;
    std::optional<ChannelM> quick_mask;
    std::vector<PatternM> patterns;
    std::optional<doc::ColorTable> color_table;
    std::optional<DuotoneM> duotone;
    std::vector<LayerCompM> layer_comps;
    std::optional<std::uint32_t> last_applied_comp;
    std::optional<LayerCompM> last_document_state;
    doc::Variables variables;
    std::optional<doc::Timeline> timeline;
    doc::Measurement measurement;
    std::vector<doc::Note> notes;
    doc::TextStyles text_styles;
    doc::Slices slices;
    bool operator==(const DocM&) const = default;
};
LF_REFLECT(DocM, id, name, size, resolution_dpi, mode, depth, icc_profile, layers, channels, guides, selection,
           metadata, global_light, paths, work_path, clipping_path, quick_mask, patterns, color_table, duotone,
           layer_comps, last_applied_comp, last_document_state, variables, timeline, measurement, notes, text_styles,
           slices)
LF_RECORD_JSON(DocM,
               field(&Self::paths).defaulted(),
               field(&Self::work_path).defaulted(),
               field(&Self::clipping_path).defaulted(),
               field(&Self::quick_mask).defaulted(),
               field(&Self::patterns).defaulted(),
               field(&Self::color_table).defaulted(),
               field(&Self::duotone).defaulted(),
               field(&Self::layer_comps).defaulted(),
               field(&Self::last_applied_comp).defaulted(),
               field(&Self::last_document_state).defaulted(),
               field(&Self::variables).defaulted(),
               field(&Self::timeline).defaulted(),
               field(&Self::measurement).defaulted(),
               field(&Self::notes).defaulted(),
               field(&Self::text_styles).defaulted(),
               field(&Self::slices).defaulted().skip_if(&slices_empty))

// The root of manifest.json.
inline constexpr std::uint32_t kFormatVersion = 1;
inline constexpr std::string_view kGenerator = "lumenforge-format 1.1.2";

struct Manifest {
    std::uint32_t format_version = kFormatVersion;
    std::string generator{kGenerator};
    DocM document;
    // Entry names of the previews, when the bundle holds them.
    std::optional<std::string> thumbnail;
    std::optional<std::string> composite;
    bool operator==(const Manifest&) const = default;
};
LF_REFLECT(Manifest, format_version, generator, document, thumbnail, composite)

}  // namespace lf::format::manifest
