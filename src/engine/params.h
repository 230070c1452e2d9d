#pragma once
// Readers that run operations use to take values out of their JSON params,
// the small name tables of option families, and the shared list helpers.
// Every reader that can fail names its command in the InvalidParams error.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "color/blend_mode.h"
#include "doc/document.h"
#include "engine/command.h"

namespace lf::engine {

// ---- numbers, flags, arrays --------------------------------------------------------------

// A JSON number (finite) as f32 clamped to [min, max]; else "`{key}` must be a number".
std::expected<float, CommandError> param_number_clamped(std::string_view cmd, std::string_view key, const Json& value,
                                                         float min, float max);
// The key's value read by param_number_clamped, or the default clamped to [min, max] when absent.
std::expected<float, CommandError> param_number_or_default(std::string_view cmd, const Json& params,
                                                            std::string_view key, float fallback, float min, float max);
// None when absent or null; the object; else "`{key}` must be an object".
std::expected<std::optional<Json>, CommandError> param_object(std::string_view cmd, const Json& params,
                                                               std::string_view key);
// The default when absent or null; the boolean; else "`{key}` must be true or false".
std::expected<bool, CommandError> param_bool(std::string_view cmd, const Json& params, std::string_view key,
                                             bool fallback);
// None when absent or null; n numbers in [-1e6, 1e6]; else "`{key}` must be an array of {n} numbers".
std::expected<std::optional<std::vector<float>>, CommandError> param_number_array(std::string_view cmd,
                                                                                   const Json& params,
                                                                                   std::string_view key, std::size_t n);
// The value as u32: a JSON integer 0..4294967295, else "`{key}` = {value} is not a valid id (0..=4294967295)".
std::expected<std::uint32_t, CommandError> param_u32(std::string_view cmd, std::string_view key, const Json& value);
// None when missing, not a number or not finite; floats rounded half away from
// zero; outside i32: "`{key}` = {n} is outside the 32-bit coordinate range".
std::expected<std::optional<std::int32_t>, CommandError> param_opt_i32(std::string_view cmd, const Json& params,
                                                                        std::string_view key);
// `margin` as i64 (read like param_opt_i32, without a range error).
std::optional<std::int64_t> margin_param(const Json& params);
// 0 when missing, not a number or not finite; "{key} must fit in 32 bits" outside i32.
std::expected<std::int32_t, CommandError> coordinate_param_i32(std::string_view cmd, const Json& params,
                                                                std::string_view key);
// The `layer` parameter when it is a non-negative integer, else the active layer.
std::optional<doc::LayerId> layer_param(const Json& params);

// A colour: "#rrggbb" (an eighth-digit alpha is ignored) or [r, g, b] in
// 0..1 (finite numbers clamped); else "`{key}` must be "#rrggbb" or [r, g, b] in 0..1".
std::expected<std::array<float, 3>, CommandError> parse_color_value(std::string_view cmd, std::string_view key,
                                                                    const Json& value);
// `tintColor` read with parse_color_value, or the default when absent or null.
std::expected<std::array<float, 3>, CommandError> param_tint_color(std::string_view cmd, const Json& params,
                                                                   const std::array<float, 3>& fallback);

// ---- names ----------------------------------------------------------------------------------

// A blend mode by display or variant name, compared without case, spaces,
// "-", "_", "(" and ")"; none when nothing matches.
std::optional<color::BlendMode> parse_blend_mode(std::string_view name);
// "#rrggbb" or "#rrggbbaa" (any number of leading "#") as RGBA 0..1.
std::optional<std::array<float, 4>> parse_hex_rgba(std::string_view text);

// topEdges 0 ... rightEdges 5.
std::optional<std::uint8_t> parse_align_edge(std::string_view name);
// gif 0, png8 1, png 2, jpg 3, wbmp 4, webp 5, webplossless 6 (case-insensitive).
std::optional<std::uint8_t> parse_web_format(std::string_view name);
struct ProofSetupChoice {
    std::uint8_t kind = 0;
    std::optional<std::uint8_t> plate;
    bool operator==(const ProofSetupChoice&) const = default;
};
std::optional<ProofSetupChoice> proof_setup_from_name(std::string_view name);
// auto 0 ... reposition 5.
std::optional<std::uint8_t> parse_merge_layout(std::string_view name);
struct SaveOptions {
    std::optional<double> quality;
    bool tiff_layers = false;
    bool omit_editing_data = false;
    bool operator==(const SaveOptions&) const = default;
};
SaveOptions parse_save_options(const Json& params);

// ---- JSON array collectors (items of other kinds are skipped) -------------------------------

std::vector<std::uint64_t> collect_json_ids(const Json& array);
std::vector<std::string> collect_json_strings(const Json& array);
std::vector<double> collect_json_numbers(const Json& array);

// ---- list helpers of single commands -------------------------------------------------------------

// (command id, effective shortcut) in registry order, then the extra entries;
// an empty override removes a command's shortcut.
std::vector<std::pair<std::string, std::string>> effective_shortcuts(
    const std::map<std::string, std::string>& overrides,
    const std::vector<std::pair<std::string, std::string>>& extra);

struct WebSliceEntry {
    std::uint32_t slice_id = 0;
    geom::Rect rect;
};
std::vector<std::array<std::int32_t, 4>> web_slice_rects(const std::vector<WebSliceEntry>& entries,
                                                         const std::vector<doc::Slice>& slices,
                                                         std::optional<std::uint32_t> reference, double scale_x,
                                                         double scale_y, std::int32_t canvas_width,
                                                         std::int32_t canvas_height);
std::vector<std::string> pattern_ids_for_names(const std::vector<std::string>& names,
                                               const std::vector<doc::DocumentPattern>& patterns);
std::vector<doc::DocumentPattern> patterns_missing_from(const std::vector<doc::DocumentPattern>& source,
                                                        const std::vector<doc::DocumentPattern>& destination);

}  // namespace lf::engine
