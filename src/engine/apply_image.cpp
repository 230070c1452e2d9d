#include "engine/apply_image.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/json_util.h"
#include "engine/params.h"

namespace lf::engine {

std::expected<ops::CalcBlending, CommandError> parse_calc_blending(std::string_view cmd, const Json& params) {
    const Json& name_value = json_member(params, "blending");
    std::string name = name_value.is_string() ? name_value.get<std::string>() : std::string("multiply");
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    ops::CalcBlending b;
    const Json& scale = json_member(params, "scale");
    b.scale = std::clamp(scale.is_number() ? static_cast<float>(scale.get<double>()) : 1.0f, 1.0f, 2.0f);
    const Json& offset = json_member(params, "offset");
    b.offset = std::clamp(offset.is_number() ? static_cast<float>(offset.get<double>()) : 0.0f, -255.0f, 255.0f) / 255.0f;
    if (name == "subtract") {
        b.kind = ops::CalcKind::Subtract;
        return b;
    }
    if (name == "add") {
        b.kind = ops::CalcKind::Add;
        return b;
    }
    using color::BlendMode;
    const auto mode = parse_blend_mode(name);
    if (!mode || *mode == BlendMode::PassThrough || *mode == BlendMode::Dissolve || *mode == BlendMode::DarkerColor ||
        *mode == BlendMode::LighterColor || *mode == BlendMode::Hue || *mode == BlendMode::Saturation ||
        *mode == BlendMode::Color || *mode == BlendMode::Luminosity) {
        return std::unexpected(CommandError::invalid_params(std::string(cmd), fmt::format("unsupported blending `{}`", name)));
    }
    b.kind = ops::CalcKind::Blend;
    b.mode = *mode;
    return b;
}

}  // namespace lf::engine
