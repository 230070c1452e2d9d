#pragma once
// The small name tables of option families: blend modes, hex colours,
// alignment edges, web formats, proof setups, merge layouts, save options.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "color/blend_mode.h"
#include "engine/command.h"

namespace lf::engine {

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

}  // namespace lf::engine
