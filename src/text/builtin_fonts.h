#pragma once
// The four interface fonts built into the program, in registration order:
// Inter Regular, Medium and SemiBold (the default and sans-serif family) and
// JetBrains Mono Regular (the monospace family).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace lf::text {

struct BuiltinFont {
    std::string_view file_name;
    std::string_view family;
    std::span<const std::uint8_t> bytes;
};

const std::array<BuiltinFont, 4>& builtin_fonts();

}  // namespace lf::text
