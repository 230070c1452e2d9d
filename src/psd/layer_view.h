#pragma once
// Typed views of a layer record: its name, layer id, section divider, other
// one-value blocks and the decoded pixels of one channel; builders of the
// blocks an exporter writes.

#include <optional>
#include <string>
#include <variant>

#include "psd/layer_info.h"

namespace lf::psd {

struct SectionDivider {
    enum class Kind { Other, OpenFolder, ClosedFolder, BoundingDivider, Unknown };
    Kind kind = Kind::Other;
    std::uint32_t raw_kind = 0;
    std::optional<PsdBlendMode> blend_mode;
    std::optional<std::uint32_t> sub_type;
    bool operator==(const SectionDivider&) const = default;
};

namespace prop {
struct UnicodeName { std::string text; bool operator==(const UnicodeName&) const = default; };
struct LayerId { std::uint32_t value = 0; bool operator==(const LayerId&) const = default; };
struct NameSource { FourCC code{}; bool operator==(const NameSource&) const = default; };
struct BlendClipped { bool value = false; bool operator==(const BlendClipped&) const = default; };
struct BlendInterior { bool value = false; bool operator==(const BlendInterior&) const = default; };
struct Knockout { std::uint8_t value = 0; bool operator==(const Knockout&) const = default; };
struct Protection { std::uint32_t value = 0; bool operator==(const Protection&) const = default; };
struct SheetColor { std::uint16_t value = 0; bool operator==(const SheetColor&) const = default; };
struct FillOpacity { std::uint8_t value = 0; bool operator==(const FillOpacity&) const = default; };
struct MetadataSetting { Bytes data; bool operator==(const MetadataSetting&) const = default; };
}  // namespace prop

using LayerProperty = std::variant<prop::UnicodeName, SectionDivider, prop::LayerId, prop::NameSource, prop::BlendClipped,
                                   prop::BlendInterior, prop::Knockout, prop::Protection, prop::SheetColor,
                                   prop::FillOpacity, prop::MetadataSetting>;

// Nothing when the key has no typed view.
PsdResult<std::optional<LayerProperty>> layer_property(const TaggedBlock& block);

// "luni" when present and valid; else the Pascal name as UTF-8 if valid, else as ISO 8859-1.
std::string layer_name(const LayerRecord& record);
std::optional<std::uint32_t> layer_id(const LayerRecord& record);
std::optional<SectionDivider> section_divider(const LayerRecord& record);

TaggedBlock section_divider_block(SectionDivider::Kind kind, std::uint32_t raw_kind = 0,
                                  std::optional<PsdBlendMode> blend_mode = std::nullopt,
                                  std::optional<std::uint32_t> sub_type = std::nullopt);
TaggedBlock unicode_name_block(std::string_view text);
Bytes default_blending_ranges(std::size_t channel_count);

// Decodes the first channel with `id` at the size of its rectangle.
PsdResult<Bytes> channel_plane(const LayerRecord& record, std::int16_t id, std::uint16_t depth, bool psb);

}  // namespace lf::psd
