#pragma once
// Readers that run operations use to take values out of their JSON params:
// numbers, flags, objects, arrays, ids, coordinates and colours. Every reader
// that can fail names its command in the InvalidParams error.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/layer_id.h"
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

}  // namespace lf::engine
