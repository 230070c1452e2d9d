#pragma once
// Small conversions shared by every JSON answer of the engine: 32-bit floats
// widened exactly (a stored 0.3 reads 0.30000001192092896), non-finite
// numbers as null, rectangles as [x, y, width, height].

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/command.h"
#include "geom/rect.h"

namespace lf::engine {

inline Json f32_json(float v) {
    if (!std::isfinite(v)) return nullptr;
    return static_cast<double>(v);
}

inline Json f64_json(double v) {
    if (!std::isfinite(v)) return nullptr;
    return v;
}

// [x0, y0, max(x1 - x0, 0), max(y1 - y0, 0)].
inline Json rect_json(const geom::Rect& r) {
    const std::int64_t w = std::int64_t{r.x1} - r.x0;
    const std::int64_t h = std::int64_t{r.y1} - r.y0;
    return Json::array({r.x0, r.y0, w > 0 ? w : 0, h > 0 ? h : 0});
}

inline Json rgba_json(const std::array<float, 4>& c) {
    return Json::array({f32_json(c[0]), f32_json(c[1]), f32_json(c[2]), f32_json(c[3])});
}

template <class T>
Json optional_json(const std::optional<T>& v) {
    if (!v) return nullptr;
    return Json(*v);
}

// The JSON text of a value as messages quote it ("2.5", "\"x\"", "[1]").
inline std::string json_text(const Json& v) { return v.dump(); }

// A non-negative JSON integer (unsigned, or signed and >= 0); floats never count.
inline std::optional<std::uint64_t> json_index(const Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= 0) return static_cast<std::uint64_t>(i);
    }
    return std::nullopt;
}

// params[key] when params is an object holding the key; else null.
inline const Json& json_member(const Json& params, std::string_view key) {
    static const Json null_value;
    if (!params.is_object()) return null_value;
    const auto it = params.find(key);
    return it == params.end() ? null_value : *it;
}

}  // namespace lf::engine
