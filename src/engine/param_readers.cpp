#include "engine/param_readers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/saturate.h"
#include "engine/json_util.h"

namespace lf::engine {

namespace {

CommandError invalid(std::string_view cmd, std::string msg) {
    return CommandError::invalid_params(std::string(cmd), std::move(msg));
}

// A JSON number as i64: integers as they are (unsigned ones saturated),
// floats rounded half away from zero and saturated. None for non-numbers and
// non-finite floats.
std::optional<std::int64_t> json_i64(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return saturating_cast<std::int64_t>(std::round(d));
    }
    return std::nullopt;
}

}  // namespace

std::expected<float, CommandError> param_number_clamped(std::string_view cmd, std::string_view key, const Json& value,
                                                         float min, float max) {
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        return std::unexpected(invalid(cmd, fmt::format("`{}` must be a number", key)));
    }
    const float f = static_cast<float>(value.get<double>());
    return std::clamp(f, min, max);
}

std::expected<float, CommandError> param_number_or_default(std::string_view cmd, const Json& params,
                                                            std::string_view key, float fallback, float min, float max) {
    const Json& v = json_member(params, key);
    if (v.is_null()) return std::clamp(fallback, min, max);
    return param_number_clamped(cmd, key, v, min, max);
}

std::expected<std::optional<Json>, CommandError> param_object(std::string_view cmd, const Json& params,
                                                               std::string_view key) {
    const Json& v = json_member(params, key);
    if (v.is_null()) return std::optional<Json>{};
    if (v.is_object()) return std::optional<Json>{v};
    return std::unexpected(invalid(cmd, fmt::format("`{}` must be an object", key)));
}

std::expected<bool, CommandError> param_bool(std::string_view cmd, const Json& params, std::string_view key,
                                             bool fallback) {
    const Json& v = json_member(params, key);
    if (v.is_null()) return fallback;
    if (v.is_boolean()) return v.get<bool>();
    return std::unexpected(invalid(cmd, fmt::format("`{}` must be true or false", key)));
}

std::expected<std::optional<std::vector<float>>, CommandError> param_number_array(std::string_view cmd,
                                                                                   const Json& params,
                                                                                   std::string_view key, std::size_t n) {
    const Json& v = json_member(params, key);
    if (v.is_null()) return std::optional<std::vector<float>>{};
    if (!v.is_array() || v.size() != n) {
        return std::unexpected(invalid(cmd, fmt::format("`{}` must be an array of {} numbers", key, n)));
    }
    std::vector<float> out;
    out.reserve(n);
    for (const Json& item : v) {
        auto f = param_number_clamped(cmd, key, item, -1'000'000.0f, 1'000'000.0f);
        if (!f) return std::unexpected(std::move(f.error()));
        out.push_back(*f);
    }
    return std::optional<std::vector<float>>{std::move(out)};
}

std::expected<std::uint32_t, CommandError> param_u32(std::string_view cmd, std::string_view key, const Json& value) {
    if (const auto i = json_index(value); i && *i <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(*i);
    }
    return std::unexpected(invalid(
        cmd, fmt::format("`{}` = {} is not a valid id (0..={})", key, json_text(value), std::numeric_limits<std::uint32_t>::max())));
}

std::expected<std::optional<std::int32_t>, CommandError> param_opt_i32(std::string_view cmd, const Json& params,
                                                                        std::string_view key) {
    const auto i = json_i64(json_member(params, key));
    if (!i) return std::optional<std::int32_t>{};
    if (*i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(invalid(cmd, fmt::format("`{}` = {} is outside the 32-bit coordinate range", key, *i)));
    }
    return std::optional<std::int32_t>{static_cast<std::int32_t>(*i)};
}

std::optional<std::int64_t> margin_param(const Json& params) { return json_i64(json_member(params, "margin")); }

std::expected<std::int32_t, CommandError> coordinate_param_i32(std::string_view cmd, const Json& params,
                                                                std::string_view key) {
    const auto i = json_i64(json_member(params, key));
    if (!i) return 0;
    if (*i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(invalid(cmd, fmt::format("{} must fit in 32 bits", key)));
    }
    return static_cast<std::int32_t>(*i);
}

std::optional<doc::LayerId> layer_param(const Json& params) { return json_index(json_member(params, "layer")); }

std::expected<std::array<float, 3>, CommandError> parse_color_value(std::string_view cmd, std::string_view key,
                                                                    const Json& value) {
    const auto refuse = [&] {
        return std::unexpected(invalid(cmd, fmt::format("`{}` must be \"#rrggbb\" or [r, g, b] in 0..1", key)));
    };
    if (value.is_string()) {
        std::string_view text = value.get_ref<const std::string&>();
        while (!text.empty() && text.front() == '#') text.remove_prefix(1);
        if (text.size() != 6 && text.size() != 8) return refuse();
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        std::array<float, 3> out{};
        for (std::size_t i = 0; i < 3; ++i) {
            const int hi = hex(text[2 * i]), lo = hex(text[2 * i + 1]);
            if (hi < 0 || lo < 0) return refuse();
            out[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return out;
    }
    if (value.is_array() && value.size() >= 3) {
        std::array<float, 3> out{};
        for (std::size_t i = 0; i < 3; ++i) {
            const Json& c = value[i];
            if (!c.is_number() || !std::isfinite(c.get<double>())) return refuse();
            out[i] = std::clamp(static_cast<float>(c.get<double>()), 0.0f, 1.0f);
        }
        return out;
    }
    return refuse();
}

std::expected<std::array<float, 3>, CommandError> param_tint_color(std::string_view cmd, const Json& params,
                                                                   const std::array<float, 3>& fallback) {
    const Json& v = json_member(params, "tintColor");
    if (v.is_null()) return fallback;
    return parse_color_value(cmd, "tintColor", v);
}

}  // namespace lf::engine
