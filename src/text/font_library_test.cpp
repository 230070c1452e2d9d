#include "text/font_library.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <iterator>

#include <gtest/gtest.h>

#include "text/font_match.h"
#include "text/font_names.h"
#include "text/locale.h"

namespace lf::text {
namespace {

std::vector<std::uint8_t> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

constexpr const char* kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kInterDir = "/usr/share/fonts/opentype/inter/";

TEST(FontLibrary, BuiltinFamiliesAndGenerics) {
    auto lib = FontLibrary::with_builtin_fonts();
    EXPECT_EQ(lib.family_names(), (std::vector<std::string>{"Inter", "JetBrains Mono"}));
    const auto faces = lib.family_faces("inter");
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].weight, 400);
    EXPECT_EQ(faces[1].weight, 500);
    EXPECT_EQ(faces[2].weight, 600);
    for (const auto& f : faces) {
        EXPECT_EQ(f.family, "Inter");
        EXPECT_TRUE(f.axes.empty());
        EXPECT_FALSE(f.italic);
    }
    EXPECT_TRUE(lib.family_faces("Nope").empty());
    EXPECT_EQ(lib.family_faces("INTER").size(), 3u);
    for (const char* g : {"sans-serif", "serif", "system-ui", "ui-sans-serif"}) {
        const auto fams = lib.generic_families(g);
        ASSERT_EQ(fams.size(), 1u) << g;
        EXPECT_EQ(fams[0]->name, "Inter");
    }
    for (const char* g : {"monospace", "ui-monospace"}) {
        const auto fams = lib.generic_families(g);
        ASSERT_EQ(fams.size(), 1u) << g;
        EXPECT_EQ(fams[0]->name, "JetBrains Mono");
    }
    for (const char* g : {"cursive", "fantasy", "emoji", "math"}) EXPECT_TRUE(lib.generic_families(g).empty()) << g;
    EXPECT_TRUE(lib.fallback_families().empty());
}

TEST(FontLibrary, RegisteringBytes) {
    auto lib = FontLibrary::with_builtin_fonts();
    // Broken bytes register nothing.
    EXPECT_TRUE(lib.register_font_data({}).empty());
    EXPECT_TRUE(lib.register_font_data({'O', 'T', 'T', 'O', 0, 1, 2, 3}).empty());
    auto noto = read_file(kNotoSans);
    ASSERT_FALSE(noto.empty());
    std::vector<std::uint8_t> truncated(noto.begin(), noto.begin() + 200);
    EXPECT_TRUE(lib.register_font_data(truncated).empty());
    EXPECT_EQ(lib.family_names().size(), 2u);
    EXPECT_EQ(lib.register_font_data(noto), std::vector<std::string>{"Noto Sans"});
    EXPECT_EQ(lib.register_font_data(noto), std::vector<std::string>{"Noto Sans"});
    EXPECT_EQ(lib.fallback_families(), std::vector<std::string>{"Noto Sans"});
}

TEST(FontLibrary, TypographicFamiliesAndCollections) {
    FontLibrary lib;
    // Debian's Inter Medium and Semi Bold carry legacy family names of their own;
    // the typographic name puts them into "Inter".
    for (const char* f : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Italic.otf"})
        lib.register_font_path(std::string(kInterDir) + f);
    const auto faces = lib.family_faces("Inter");
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_TRUE(faces[3].italic);
    const auto cjk = lib.register_font_path(kNotoCjk);  // sans and mono faces for JP, KR, SC, TC, HK
    EXPECT_EQ(cjk.size(), 10u);
    EXPECT_TRUE(std::is_sorted(cjk.begin(), cjk.end()));
    EXPECT_NE(lib.find_family("noto sans cjk jp"), nullptr);
    EXPECT_TRUE(lib.register_font_path("/nonexistent/font.ttf").empty());
}

TEST(FontLibrary, CjkOrderPerLocale) {
    using G = CjkGroup;
    const CjkOrder simplified{G::SimplifiedChinese, G::TraditionalChinese, G::Japanese, G::Korean};
    const CjkOrder traditional{G::TraditionalChinese, G::SimplifiedChinese, G::Japanese, G::Korean};
    struct Case {
        std::optional<std::string_view> locale;
        CjkOrder order;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", {G::Japanese, G::SimplifiedChinese, G::TraditionalChinese, G::Korean}},
        {"zh_Hant_TW", traditional},
        {"zh-Hans-HK", simplified},
        {"zh_TW.UTF-8", traditional},
        {"yue", traditional},
        {"zh", simplified},
        {"ko-KR", {G::Korean, G::TraditionalChinese, G::SimplifiedChinese, G::Japanese}},
        {"en-US", simplified},
        {"", simplified},
        {std::nullopt, simplified},
    };
    for (const auto& c : cases) EXPECT_EQ(cjk_fallback_order(c.locale), c.order) << c.locale.value_or("(none)");
    // The order reaches the fallback list.
    const auto list = fallback_family_list(cjk_fallback_order("ko"));
    const auto pos = [&](std::string_view n) { return std::find(list.begin(), list.end(), n) - list.begin(); };
    EXPECT_LT(pos("Noto Sans CJK KR"), pos("Noto Sans CJK TC"));
    EXPECT_LT(pos("Noto Sans CJK TC"), pos("Noto Sans CJK SC"));
    EXPECT_LT(pos("Noto Sans CJK SC"), pos("Noto Sans CJK JP"));
}

TEST(FontLibrary, LocaleRule) {
    const auto env = [](std::map<std::string, std::string> vars) {
        return [vars](const char* name) -> std::optional<std::string> {
            const auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    };
    EXPECT_EQ(detect_ui_locale(env({{"LANGUAGE", "sv:en"}})), "sv");
    EXPECT_EQ(detect_ui_locale(env({{"LANG", "pt_BR.UTF-8"}})), "pt_BR.UTF-8");
    EXPECT_EQ(detect_ui_locale(env({{"LUMENFORGE_LOCALE", "fr-FR"}, {"LANG", "de_DE"}})), "fr-FR");
    EXPECT_EQ(detect_ui_locale(env({})), std::nullopt);
    // The variable reader trims and ignores the C locales.
    struct Case {
        const char* value;
        std::optional<std::string> result;
    };
    for (const auto& c : {Case{" fr-FR ", "fr-FR"}, Case{"  ", std::nullopt}, Case{"C", std::nullopt},
                          Case{"POSIX", std::nullopt}, Case{"C.UTF-8", std::nullopt}, Case{"\xff\xfe", std::nullopt}}) {
        setenv("LF_TEST_LOCALE_VAR", c.value, 1);
        EXPECT_EQ(locale_env_var("LF_TEST_LOCALE_VAR"), c.result) << c.value;
    }
    unsetenv("LF_TEST_LOCALE_VAR");
    EXPECT_EQ(locale_env_var("LF_TEST_LOCALE_VAR"), std::nullopt);
}

TEST(FontNames, SplitFontName) {
    struct Case {
        const char* name;
        const char* family;
        std::uint16_t weight;
        bool italic;
    };
    const Case cases[] = {
        {"ArialMT", "Arial", 400, false},
        {"Arial-BoldItalicMT", "Arial", 700, true},
        {"TimesNewRomanPSMT", "Times New Roman", 400, false},
        {"MinionPro-Regular", "Minion Pro", 400, false},
        {"Inter-SemiBold", "Inter", 600, false},
        {"JetBrainsMono-Regular", "Jet Brains Mono", 400, false},
        {"HelveticaNeue-LightIt", "Helvetica Neue", 300, true},
        {"ABCDiatype-Black", "ABC Diatype", 900, false},
        {"Foo-ExtraBold", "Foo", 800, false},
        {"Foo-Oblique", "Foo", 400, true},
    };
    for (const auto& c : cases) {
        const auto s = split_font_name(c.name);
        EXPECT_EQ(s.family, c.family) << c.name;
        EXPECT_EQ(s.weight, c.weight) << c.name;
        EXPECT_EQ(s.italic, c.italic) << c.name;
        EXPECT_FALSE(s.exact);
    }
}

TEST(FontMatch, PsdNamesOnDebianFonts) {
    auto lib = FontLibrary::with_builtin_fonts();
    EXPECT_EQ(match_psd_font(lib, "Inter-SemiBold"), (PsdFontMatch{"Inter", 600, false, true}));
    EXPECT_EQ(match_psd_font(lib, "Inter-SemiBold"), (PsdFontMatch{"Inter", 600, false, true}));
    EXPECT_EQ(match_psd_font(lib, "JetBrainsMono-Regular"), (PsdFontMatch{"JetBrains Mono", 400, false, true}));
    // Known family in other letter case, no such PostScript name: the split spelling stays.
    EXPECT_EQ(match_psd_font(lib, "INTER-Bold"), (PsdFontMatch{"INTER", 700, false, false}));
    // Unknown everywhere: the split name.
    EXPECT_EQ(match_psd_font(lib, "MyriadPro-It"), (PsdFontMatch{"Myriad Pro", 400, true, false}));
    // A registration can turn an inexact match into an exact one.
    EXPECT_FALSE(match_psd_font(lib, "NotoSans-Regular").exact);
    lib.register_font_path(kNotoSans);
    EXPECT_EQ(match_psd_font(lib, "NotoSans-Regular"), (PsdFontMatch{"Noto Sans", 400, false, true}));
    EXPECT_TRUE(lib.has_family(""));
    EXPECT_TRUE(lib.has_family("noto sans"));
    EXPECT_FALSE(lib.has_family("Nope"));
    EXPECT_TRUE(lib.has_family("Nope", "Inter-Medium"));
}

TEST(FontMatch, PostscriptNameFor) {
    auto lib = FontLibrary::with_builtin_fonts();
    EXPECT_EQ(postscript_name_for(lib, "Inter", 700, false), std::nullopt);
    EXPECT_EQ(postscript_name_for(lib, "Inter", 650, false), "Inter-SemiBold");
    EXPECT_EQ(postscript_name_for(lib, "inter", 400, false), "Inter-Regular");
    EXPECT_EQ(postscript_name_for(lib, "Inter", 400, true), std::nullopt);
    EXPECT_EQ(postscript_name_for(lib, "JetBrains Mono", 400, false), "JetBrainsMono-Regular");
    EXPECT_EQ(postscript_name_for(lib, "Nope", 400, false), std::nullopt);
}

// A variable font: its named instances give the PostScript names of weights.
TEST(FontMatch, PostscriptNameForVariableFont) {
    FontLibrary lib;
    ASSERT_EQ(lib.register_font_path("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf"),
              std::vector<std::string>{"Inter"});
    const auto faces = lib.family_faces("Inter");
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_FALSE(faces[0].axes.empty());
    EXPECT_EQ(faces[0].axes[0], (AxisInfo{"wght", 100, 400, 900}));
    struct Case {
        std::uint16_t weight;
        std::optional<std::string> name;
    };
    for (const auto& c : {Case{100, "Inter-Thin"}, Case{600, "Inter-SemiBold"}, Case{700, "Inter-Bold"},
                          Case{900, "Inter-Black"}, Case{650, std::nullopt}}) {
        EXPECT_EQ(postscript_name_for(lib, "Inter", c.weight, false), c.name) << c.weight;
    }
}

TEST(FontNames, ScanFontDirSkipsLinksToFolders) {
    namespace fs = std::filesystem;
    const auto root = fs::temp_directory_path() / ("lf_fontscan_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sub");
    for (const char* n : {"a.ttf", "b.OTF", "c.txt", ".ttf", "d.ttcx", "sub/e.otc", "f.TtC"}) std::ofstream(root / n) << "x";
    fs::create_directory_symlink(root, root / "loop");
    std::vector<fs::path> out;
    scan_font_dir(root, 0, out);
    std::vector<std::string> names;
    for (const auto& p : out) names.push_back(fs::relative(p, root).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.ttf", "b.OTF", "f.TtC", "sub/e.otc"}));
    out.clear();
    scan_font_dir(root / "missing", 0, out);
    EXPECT_TRUE(out.empty());
    fs::remove_all(root);
}

}  // namespace
}  // namespace lf::text
