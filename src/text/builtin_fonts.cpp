#include "text/builtin_fonts.h"

// The font files are pulled into read-only data by the assembler; their paths
// come from the build (Debian's font packages).
#define LF_EMBED(sym, path)                                   \
    asm(".section .rodata\n"                                  \
        ".balign 16\n"                                        \
        ".global " #sym "_begin\n" #sym "_begin:\n"           \
        ".incbin \"" path "\"\n"                              \
        ".global " #sym "_end\n" #sym "_end:\n"               \
        ".byte 0\n"                                           \
        ".previous\n");                                       \
    extern "C" const std::uint8_t sym##_begin[];              \
    extern "C" const std::uint8_t sym##_end[];

LF_EMBED(lf_font_inter_regular, LF_INTER_REGULAR)
LF_EMBED(lf_font_inter_medium, LF_INTER_MEDIUM)
LF_EMBED(lf_font_inter_semibold, LF_INTER_SEMIBOLD)
LF_EMBED(lf_font_jetbrains_mono, LF_JETBRAINS_MONO)

namespace lf::text {

namespace {
std::span<const std::uint8_t> span_of(const std::uint8_t* b, const std::uint8_t* e) {
    return {b, static_cast<std::size_t>(e - b)};
}
}  // namespace

const std::array<BuiltinFont, 4>& builtin_fonts() {
    static const std::array<BuiltinFont, 4> fonts{{
        {"Inter-Regular.otf", "Inter", span_of(lf_font_inter_regular_begin, lf_font_inter_regular_end)},
        {"Inter-Medium.otf", "Inter", span_of(lf_font_inter_medium_begin, lf_font_inter_medium_end)},
        {"Inter-SemiBold.otf", "Inter", span_of(lf_font_inter_semibold_begin, lf_font_inter_semibold_end)},
        {"JetBrainsMono-Regular.ttf", "JetBrains Mono", span_of(lf_font_jetbrains_mono_begin, lf_font_jetbrains_mono_end)},
    }};
    return fonts;
}

}  // namespace lf::text
