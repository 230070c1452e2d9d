#include "engine/param_names.h"

#include <algorithm>
#include <cmath>

#include "engine/json_util.h"

namespace lf::engine {

namespace {

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

// ---- names ----------------------------------------------------------------------------------

std::optional<color::BlendMode> parse_blend_mode(std::string_view name) {
    const auto normalise = [](std::string_view s) {
        std::string out;
        for (char c : s) {
            if (c == ' ' || c == '-' || c == '_' || c == '(' || c == ')') continue;
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return out;
    };
    const std::string wanted = normalise(name);
    for (std::size_t i = 0; i < color::kBlendModeCount; ++i) {
        const auto mode = static_cast<color::BlendMode>(i);
        if (wanted == normalise(color::display_name(mode)) || wanted == normalise(core::enum_name(mode))) return mode;
    }
    return std::nullopt;
}

std::optional<std::array<float, 4>> parse_hex_rgba(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<float, 4> out{0, 0, 0, 1};
    for (std::size_t g = 0; g < text.size() / 2; ++g) {
        const char a = text[2 * g];
        const char b = text[2 * g + 1];
        int value;
        if (a == '+') {
            value = digit(b);
        } else {
            const int hi = digit(a), lo = digit(b);
            value = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
        }
        if (value < 0) return std::nullopt;
        out[g] = static_cast<float>(value) / 255.0f;
    }
    return out;
}

std::optional<std::uint8_t> parse_align_edge(std::string_view name) {
    static constexpr std::string_view names[] = {"topEdges",  "verticalCenters",   "bottomEdges",
                                                 "leftEdges", "horizontalCenters", "rightEdges"};
    for (std::uint8_t i = 0; i < 6; ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> parse_web_format(std::string_view name) {
    const std::string n = ascii_lower(name);
    if (n == "gif") return 0;
    if (n == "png8" || n == "png-8") return 1;
    if (n == "png" || n == "png24" || n == "png32" || n == "png-24") return 2;
    if (n == "jpg" || n == "jpeg") return 3;
    if (n == "wbmp") return 4;
    if (n == "webp") return 5;
    if (n == "webplossless" || n == "webp-lossless") return 6;
    return std::nullopt;
}

std::optional<ProofSetupChoice> proof_setup_from_name(std::string_view name) {
    if (name == "profile") return ProofSetupChoice{0, std::nullopt};
    if (name == "workingCyanPlate") return ProofSetupChoice{1, 0};
    if (name == "workingMagentaPlate") return ProofSetupChoice{1, 1};
    if (name == "workingYellowPlate") return ProofSetupChoice{1, 2};
    if (name == "workingBlackPlate") return ProofSetupChoice{1, 3};
    if (name == "workingCmyPlate") return ProofSetupChoice{2, std::nullopt};
    if (name == "legacyMacintoshRgb") return ProofSetupChoice{3, std::nullopt};
    if (name == "colorBlindnessProtanopia") return ProofSetupChoice{4, std::nullopt};
    if (name == "colorBlindnessDeuteranopia") return ProofSetupChoice{5, std::nullopt};
    return std::nullopt;
}

std::optional<std::uint8_t> parse_merge_layout(std::string_view name) {
    static constexpr std::string_view names[] = {"auto", "perspective", "cylindrical", "spherical", "collage",
                                                 "reposition"};
    for (std::uint8_t i = 0; i < 6; ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

SaveOptions parse_save_options(const Json& params) {
    SaveOptions o;
    if (!params.is_object()) return o;
    if (const Json& q = json_member(params, "quality"); q.is_number() && std::isfinite(q.get<double>())) {
        o.quality = q.get<double>();
    }
    o.tiff_layers = json_member(params, "tiffLayers") == Json(true);
    o.omit_editing_data = json_member(params, "pdfEditing") == Json(false);
    return o;
}

}  // namespace lf::engine
