#pragma once
// Colour lookup tables for the Color Lookup adjustment: read from .cube, .3dl
// and .look files, from abstract or device-link ICC profiles, or taken from
// the built-in looks; written back as .cube text (how the table travels
// inside PSD adjustment data). Every failure is a plain English text shown to
// the user as it is.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lf::cms {

struct ColorLookupTable {
    std::string title;
    // size^3 entries of (red, green, blue); the entry of grid indices (r, g, b)
    // is at r + size * (g + size * b): red fastest, blue slowest.
    std::vector<float> data;
    std::size_t size = 0;   // grid points per axis, 2..129; index i stands for i / (size - 1)

    // Checks, in this order: "unsupported LUT size {}", "expected {} entries,
    // found {}", "non-finite LUT value".
    static std::expected<ColorLookupTable, std::string> create(std::string title, std::vector<float> data,
                                                               std::size_t size);
    // The neutral table of n points per axis, titled "Identity" (built without checks).
    static ColorLookupTable identity(std::size_t n);
    // TITLE (quotes inside become apostrophes), LUT_3D_SIZE, one line per entry
    // with six decimals.
    std::string to_cube_text() const;

    bool operator==(const ColorLookupTable&) const = default;
};

using LutResult = std::expected<ColorLookupTable, std::string>;

// Chooses the reader by the file name (.icc/.icm, .3dl, .look, otherwise a
// leading '<' means .look and anything else .cube) or by an ICC signature.
LutResult load_color_lookup(std::string_view file_name, std::span<const std::uint8_t> bytes);
LutResult parse_cube_lut(std::string_view text);
LutResult parse_3dl_lut(std::string_view text);
LutResult parse_look_lut(std::string_view text);
// Samples an abstract (through sRGB) or RGB device-link profile at
// grid^3 points (2..65).
LutResult icc_color_lookup(std::span<const std::uint8_t> profile_bytes, std::size_t grid);

// The content of the first <name>...</name> element, trimmed and unquoted.
std::optional<std::string> look_element(std::string_view text, std::string_view name);
// Three numbers from the fields (non-numbers skipped), else "bad line `{line}`".
std::expected<std::array<float, 3>, std::string> parse_three_numbers(std::string_view line,
                                                                      std::span<const std::string_view> fields);

// The built-in looks by key ("warm", "cool", "tealOrange", "bleachBypass",
// "fadedFilm", "dayForNight", "monoContrast", "crossProcess"; case-sensitive),
// 33 points per axis; nothing for an unknown key.
std::optional<ColorLookupTable> builtin_look(std::string_view key);
struct BuiltinLookInfo {
    std::string_view key;
    std::string_view title;
};
// The eight looks in menu order.
std::span<const BuiltinLookInfo> builtin_looks();

}  // namespace lf::cms
