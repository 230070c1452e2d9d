#pragma once
// Test helpers: a font system with the built-in fonts plus chosen Debian
// fonts, and type layers built from one style.

#include <cstdio>
#include <string>
#include <vector>

#include "doc/text.h"
#include "text/font_system.h"

namespace lf::text::testing {

inline constexpr const char* kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
inline constexpr const char* kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
inline constexpr const char* kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
inline constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kCantarell = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

// Built-in fonts plus Noto Sans (Arabic, Hebrew, CJK), DejaVu Sans, Cantarell.
inline FontSystem& test_font_system() {
    static FontSystem* system = [] {
        auto* s = new FontSystem{FontLibrary::with_builtin_fonts(), {}};
        for (const char* f : {kNotoSans, kNotoArabic, kNotoHebrew, kDejaVu, kCantarell, kNotoCjk}) s->library.register_font_path(f);
        return s;
    }();
    return *system;
}

inline doc::CharStyle style(std::string family, float size_pt) {
    auto s = doc::CharStyle::with_family(std::move(family));
    s.size_pt = size_pt;
    return s;
}

inline doc::TextContent layer(std::string text, doc::CharStyle cs, doc::ParagraphStyle ps = {},
                              doc::TextShape shape = doc::PointText{}) {
    doc::TextContent t;
    t.runs.push_back({text.size(), std::move(cs)});
    t.paragraphs.push_back({text.size(), std::move(ps)});
    t.text = std::move(text);
    t.shape = shape;
    return t;
}

// Standard output of a command (fixed arguments built by the test itself).
inline std::string run_command(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace lf::text::testing
