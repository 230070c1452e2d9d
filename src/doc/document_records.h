#pragma once
// The document-level records that no layer owns: channels, guides, metadata,
// global light, saved paths, the colour table, the timeline, notes and
// data-driven variables. Their fields follow the stored document.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "color/color.h"
#include "core/reflect.h"
#include "doc/layer_id.h"
#include "doc/path.h"
#include "doc/shared_list.h"
#include "raster/surface.h"
#include "records/record.h"

namespace lf::doc {

// Whether a channel's colour overlay marks the masked or the selected areas.
enum class ChannelIndicates : std::uint8_t { MaskedAreas, SelectedAreas };
LF_ENUM(ChannelIndicates, MaskedAreas, SelectedAreas)
// Stored under lower-camel names, unlike the other enumerations.
LF_JSON_ENUM_NAMES(ChannelIndicates, "maskedAreas", "selectedAreas")

// The ink of a spot channel and its solidity.
struct SpotColor {
    color::Color color;
    float solidity = 0;
    bool operator==(const SpotColor&) const = default;
};

// An alpha or spot channel, or the quick mask.
struct Channel {
    std::string name;
    raster::Surface surface{color::kGray8};
    std::optional<SpotColor> spot;
    // Colour of the channel's overlay.
    color::Color color = color::Color::rgb(1, 0, 0);
    float opacity = 0.5f;
    ChannelIndicates indicates = ChannelIndicates::MaskedAreas;
    bool operator==(const Channel&) const = default;
};

struct Guides {
    std::vector<float> horizontal;
    std::vector<float> vertical;
    bool operator==(const Guides&) const = default;
};
LF_REFLECT(Guides, horizontal, vertical)

struct PsdResource {
    std::uint16_t id = 0;
    std::string name;
    SharedBytes data;
    bool operator==(const PsdResource&) const = default;
};
LF_REFLECT(PsdResource, id, name, data)

struct PsdGlobalBlock {
    std::array<std::uint8_t, 4> signature{};
    std::array<std::uint8_t, 4> key{};
    SharedBytes data;
    bool operator==(const PsdGlobalBlock&) const = default;
};
LF_REFLECT(PsdGlobalBlock, signature, key, data)

// What imported files carried beside their pixels, kept for export.
struct DocumentMetadata {
    std::optional<std::string> xmp;
    std::optional<SharedBytes> exif;
    std::vector<PsdResource> psd_resources;
    std::vector<PsdGlobalBlock> psd_global_blocks;
    bool operator==(const DocumentMetadata&) const = default;
};
LF_REFLECT(DocumentMetadata, xmp, exif, psd_resources, psd_global_blocks)

// Degrees.
struct GlobalLight {
    float angle = 120;
    float altitude = 30;
    bool operator==(const GlobalLight&) const = default;
};
LF_REFLECT(GlobalLight, angle, altitude)

struct NamedPath {
    std::string name;
    Path path;
    // The path's PSD record, kept for export.
    std::optional<SharedBytes> psd_raw;
    bool operator==(const NamedPath&) const = default;
};
LF_REFLECT(NamedPath, name, path, psd_raw)

struct ClippingPath {
    // Name of the saved path that clips the image on export.
    std::string name;
    // 0..100.
    float flatness = 0;
    bool operator==(const ClippingPath&) const = default;
};
LF_REFLECT(ClippingPath, name, flatness)

struct ColorTable {
    std::vector<std::array<std::uint8_t, 3>> colors;
    // The palette index that stands for transparency.
    std::optional<std::uint8_t> transparent;
    bool operator==(const ColorTable&) const = default;
};
LF_REFLECT(ColorTable, colors, transparent)

// Counts in frames.
struct Timeline {
    float fps = 30;
    std::uint64_t duration = 30;
    std::uint64_t current = 0;
    std::uint64_t work_start = 0;
    std::uint64_t work_end = 30;
    bool operator==(const Timeline&) const = default;
};
LF_REFLECT(Timeline, fps, duration, current, work_start, work_end)

struct Note {
    std::string author;
    color::Color color = color::Color::rgb(1, 1, 0.51f);
    std::string text;
    // Canvas pixels.
    std::array<double, 2> position{0, 0};
    // Left, top, right, bottom of the pop-up, canvas pixels.
    std::array<double, 4> popup{0, 0, 0, 0};
    bool open = false;
    // UTC as fourteen digits, year to second.
    std::string modified;
    bool operator==(const Note&) const = default;
};
LF_REFLECT(Note, author, color, text, position, popup, open, modified)

// ---- data-driven variables -----------------------------------------------------

enum class PixelReplaceMethod : std::uint8_t { Fit, Fill, AsIs, Conform };
LF_ENUM(PixelReplaceMethod, Fit, Fill, AsIs, Conform)

enum class PlacementAnchor : std::uint8_t {
    TopLeft, TopCenter, TopRight, CenterLeft, Center, CenterRight, BottomLeft, BottomCenter, BottomRight
};
LF_ENUM(PlacementAnchor, TopLeft, TopCenter, TopRight, CenterLeft, Center, CenterRight, BottomLeft, BottomCenter,
        BottomRight)

struct VarVisibility {
    bool operator==(const VarVisibility&) const = default;
};
LF_REFLECT(VarVisibility)
struct VarTextReplacement {
    bool operator==(const VarTextReplacement&) const = default;
};
LF_REFLECT(VarTextReplacement)
struct VarPixelReplacement {
    PixelReplaceMethod method = PixelReplaceMethod::Fit;
    PlacementAnchor align = PlacementAnchor::Center;
    bool clip = false;
    bool operator==(const VarPixelReplacement&) const = default;
};
LF_REFLECT(VarPixelReplacement, method, align, clip)

using VarKind = std::variant<VarVisibility, VarTextReplacement, VarPixelReplacement>;

struct VariableDef {
    std::string name;
    // The bound layer.
    LayerId layer = 0;
    VarKind kind;
    bool operator==(const VariableDef&) const = default;
};
LF_REFLECT(VariableDef, name, layer, kind)

struct VisibilityValue {
    bool visible = true;
    bool operator==(const VisibilityValue&) const = default;
};
LF_REFLECT(VisibilityValue, visible)
struct TextValue {
    std::string text;
    bool operator==(const TextValue&) const = default;
};
LF_REFLECT(TextValue, text)
struct PixelsValue {
    // Path of the image file.
    std::string path;
    bool operator==(const PixelsValue&) const = default;
};
LF_REFLECT(PixelsValue, path)

struct DataValue {
    // The variable it feeds.
    std::string variable;
    std::variant<VisibilityValue, TextValue, PixelsValue> value;
    bool operator==(const DataValue&) const = default;
};
LF_REFLECT(DataValue, variable, value)

struct DataSet {
    std::string name;
    std::vector<DataValue> values;
    bool operator==(const DataSet&) const = default;
};
LF_REFLECT(DataSet, name, values)

struct Variables {
    std::vector<VariableDef> defs;
    std::vector<DataSet> data_sets;
    // Position of the applied data set.
    std::optional<std::uint64_t> active;
    bool operator==(const Variables&) const = default;
};
LF_REFLECT(Variables, defs, data_sets, active)

}  // namespace lf::doc
