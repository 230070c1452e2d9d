#include "text/font_system.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "doc/document.h"
#include "text/relayout.h"
#include "text/test_fonts.h"

namespace lf::text {
namespace {

// The process-wide font system is built once; each case runs in a fresh
// process (a death-test child) so that its environment decides the build.
class FontSystemProcess : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[noreturn]] void builtin_only() {
    setenv("LUMENFORGE_NO_SYSTEM_FONTS", "", 1);
    auto sys = font_system();
    const std::vector<std::string> expected{"Inter", "JetBrains Mono"};
    const bool ok = sys->library.family_names() == expected && sys->library.fallback_families().empty() &&
                    !sys->library.system_fonts_loaded();
    std::exit(ok ? 0 : 1);
}

[[noreturn]] void with_system_fonts() {
    unsetenv("LUMENFORGE_NO_SYSTEM_FONTS");
    setenv("LUMENFORGE_LOCALE", "ko_KR.UTF-8", 1);
    auto sys = font_system();
    const auto& fb = sys->library.fallback_families();
    const auto pos = [&](std::string_view n) { return std::find(fb.begin(), fb.end(), n) - fb.begin(); };
    const bool ok = sys->library.system_fonts_loaded() && sys->library.find_family("DejaVu Sans") != nullptr &&
                    sys->library.find_family("Noto Sans CJK KR") != nullptr && !fb.empty() && fb.front() == "Noto Sans" &&
                    pos("Noto Sans CJK KR") < pos("Noto Sans CJK JP");
    std::exit(ok ? 0 : 1);
}

[[noreturn]] void relayout_document() {
    setenv("LUMENFORGE_NO_SYSTEM_FONTS", "1", 1);
    auto doc = doc::Document::new_empty("imported", 200, 100, color::ColorMode::Rgb, color::SampleType::U16);
    doc::Layer l;
    auto t = testing::layer("Type", testing::style("Inter", 30));
    t.transform = geom::Affine::translate(10, 50);
    l.content = std::move(t);
    doc.layers.push_back(std::move(l));
    relayout_imported_text_layers(doc);
    const auto& cache = std::get<doc::TextContent>(doc.layers[0].content).cache;
    const color::PixelFormat format{color::ColorMode::Rgb, color::SampleType::U16, true};
    const bool ok = cache && cache->format == format && !cache->content_bounds().is_empty();
    std::exit(ok ? 0 : 1);
}

TEST_F(FontSystemProcess, WithoutSystemFontsOnlyTheBuiltInFamilies) {
    EXPECT_EXIT(builtin_only(), ::testing::ExitedWithCode(0), "");
}

TEST_F(FontSystemProcess, SystemFontsFromFontconfigFoldersInLocaleOrder) {
    EXPECT_EXIT(with_system_fonts(), ::testing::ExitedWithCode(0), "");
}

TEST_F(FontSystemProcess, ImportedDocumentTextLayersGetRasters) {
    EXPECT_EXIT(relayout_document(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lf::text
