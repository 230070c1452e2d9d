#include "engine/color_param.h"

#include "engine/json_util.h"
#include "engine/params.h"

namespace lf::engine {

std::array<float, 4> param_color(const Json& params, std::string_view key, const std::array<float, 4>& fallback) {
    const Json& v = json_member(params, key);
    if (v.is_string()) {
        if (auto rgba = parse_hex_rgba(v.get_ref<const std::string&>())) return *rgba;
        return fallback;
    }
    if (v.is_array() && v.size() >= 3) {
        std::array<float, 4> out{0, 0, 0, 1};
        const std::size_t n = std::min<std::size_t>(v.size(), 4);
        for (std::size_t i = 0; i < n; ++i) out[i] = v[i].is_number() ? static_cast<float>(v[i].get<double>()) : 0.0f;
        return out;
    }
    return fallback;
}

}  // namespace lf::engine
