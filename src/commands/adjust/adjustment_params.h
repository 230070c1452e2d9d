#pragma once
// Reading an adjustment from JSON parameters: the one parser behind
// image.adjustments.<kind>, layer.newAdjustmentLayer.<kind>,
// layer.setAdjustment and smart-filter replay. Keys a kind does not know are
// ignored; keys left out keep the earlier adjustment's value when one of the
// same kind is given, else the kind's defaults.
//
//   auto adj = parse_adjustment_params("levels", params, std::nullopt, doc.mode);
//   if (!adj) return std::unexpected(adj.error());   // "invalid parameters for `adjustment `levels``: ..."

#include <optional>
#include <string>
#include <string_view>

#include "color/pixel_format.h"
#include "doc/adjustment.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// The kind identifiers in the order of the Adjustment variants
// ("brightnessContrast" ... "selectiveColor"); Unsupported has none.
std::optional<std::string_view> adjustment_kind_key(std::size_t kind);
std::optional<std::string_view> adjustment_kind_key(const doc::Adjustment& adjustment);
// "Brightness/Contrast", "Levels", ..., "Selective Color"; "Adjustment" for Unsupported.
std::string_view adjustment_display_name(const doc::Adjustment& adjustment);

// `base` counts only when it is the variant `kind` names. Errors are
// InvalidParams labelled "adjustment `{kind}`" ("adjustment" for an unknown kind).
std::expected<doc::Adjustment, CommandError> parse_adjustment_params(std::string_view kind, const Json& params,
                                                                     const std::optional<doc::Adjustment>& base,
                                                                     color::ColorMode mode);

// The entries of a params object that carry adjustment settings: every key
// except "layer", "channel", "coalesce", "targetChannel" and keys beginning
// with "__". Empty for anything but an object.
Json adjustment_settings_keys(const Json& params);

}  // namespace lf::commands
