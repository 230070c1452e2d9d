// Layer records as stored: the 25 keys with their omissions and defaults, the
// content tagged by kind, and the records hanging off a layer.

#include <gtest/gtest.h>

#include <string>

#include "format/manifest/layer_m.h"
#include "format/manifest/manifest_test_util.h"

namespace lf::format::manifest {
namespace {

using namespace testing;

constexpr std::string_view kGray =
    R"({"format": {"mode": "Grayscale", "sample": "U8", "alpha": false}, "default": "00", "tiles": []})";
constexpr std::string_view kLocks =
    R"({"transparency": false, "pixels": false, "position": false, "artboard": false, "all": false})";

// A layer object with its twelve required keys, `extra` members before the end.
std::string layer_text(std::string_view extra = {}, std::string_view content = {}) {
    std::string s = R"({"id": 5, "name": "L", "visible": true, "locks": )" + std::string(kLocks) +
                    R"(, "blend": "Normal", "opacity": 1, "fill_opacity": 1, "clipped": false,)" +
                    R"( "effects": {"enabled": true, "items": []}, "label": "None", "psd_blocks": [])";
    s += R"(, "content": )";
    s += content.empty() ? std::string(R"({"kind": "raster", "surface": )") + std::string(kGray) + "}"
                         : std::string(content);
    if (!extra.empty()) s += ", " + std::string(extra);
    return s + "}";
}

// The array form: the first `n` values of a plain raster layer.
std::string layer_array(std::size_t n) {
    const std::string values[] = {
        "5", "\"L\"", "true", std::string(kLocks), "\"Normal\"", "1", "1", "false", "null", "null",
        R"({"enabled": true, "items": []})", "\"None\"",
        std::string(R"({"kind": "raster", "surface": )") + std::string(kGray) + "}", "[]", "null", "null"};
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) s += (i ? ", " : "") + values[i];
    return s + "]";
}

TEST(LayerM, RequiredOptionalAndDefaultedKeys) {
    check_cases<LayerM>({
        {layer_text(), "ok"},
        {layer_text(R"("mask": null, "video": null, "fill_cache": null)"), "ok"},
        {layer_text(R"("knockout": null)"), "invalid type: null, expected string or map"},
        {layer_text(R"("knockout": "shallow")"),
         "unknown variant `shallow`, expected one of `None`, `Shallow`, `Deep`"},
        {R"({"visible": true})", "missing field `id`"},
        {layer_text(R"("psd_id": -1)"), "invalid value: integer `-1`, expected u32"},
        {layer_text(R"("excluded_channels": 4294967296)"), "invalid value: integer `4294967296`, expected u32"},
        {layer_text(R"("psd_blocks": [["6c796964"]])"), "invalid length 1, expected a tuple of size 2"},
        {layer_array(16), "ok"},
        {layer_array(15), "invalid length 15, expected struct LayerM with 25 elements"},
        {layer_array(9), "invalid length 10, expected struct LayerM with 25 elements"},
        {"3", "invalid type: integer `3`, expected struct LayerM"},
    });
    // A repeated key keeps its later value, whatever the earlier one was.
    EXPECT_EQ(read_ok<LayerM>(layer_text(R"("opacity": "high", "opacity": 0.5)")).opacity, 0.5f);

    const auto plain = read_ok<LayerM>(layer_text());
    EXPECT_FALSE(plain.mask);
    EXPECT_EQ(plain.knockout, doc::Knockout::None);
    EXPECT_TRUE(plain.blend_clipped);
    EXPECT_TRUE(plain.blend_if.ranges.empty());
    EXPECT_EQ(read_ok<LayerM>(layer_text(R"("knockout": "None")")).knockout, doc::Knockout::None);
    EXPECT_EQ(read_ok<LayerM>(layer_array(16)), plain);
}

TEST(LayerM, WrittenKeysInOrderWithOmissions) {
    LayerM l = read_ok<LayerM>(layer_text());
    auto keys_of = [](const LayerM& layer) {
        const auto tree = nlohmann::json::parse(records::write_text(layer));
        // nlohmann keeps keys sorted; the written order is checked on the text.
        const std::string text = records::write_text(layer);
        std::vector<std::string> keys;
        for (std::size_t at = text.find("\n  \""); at != std::string::npos; at = text.find("\n  \"", at + 1)) {
            const std::size_t end = text.find('"', at + 4);
            keys.push_back(text.substr(at + 4, end - at - 4));
        }
        EXPECT_EQ(keys.size(), tree.size());
        return keys;
    };
    EXPECT_EQ(keys_of(l), (std::vector<std::string>{"id", "name", "visible", "locks", "blend", "opacity",
                                                     "fill_opacity", "clipped", "mask", "vector_mask", "effects",
                                                     "label", "content", "psd_blocks", "psd_id", "fill_cache",
                                                     "link_group", "video"}));
    l.blend_clipped = false;
    l.excluded_channels = 5;
    l.knockout = doc::Knockout::Deep;
    l.mask_hides_effects = true;
    // Full pairs change nothing and are not written.
    l.blend_if.ranges = {doc::BlendIfEntry{}, doc::BlendIfEntry{}};
    EXPECT_EQ(keys_of(l), (std::vector<std::string>{"id", "name", "visible", "locks", "blend", "opacity",
                                                     "fill_opacity", "clipped", "mask", "vector_mask", "effects",
                                                     "label", "content", "psd_blocks", "psd_id", "fill_cache",
                                                     "link_group", "excluded_channels", "knockout", "blend_clipped",
                                                     "mask_hides_effects", "video"}));
    auto back = records::read_text<LayerM>(records::write_text(l));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->blend_if.ranges.empty());
    EXPECT_FALSE(back->blend_clipped);
    EXPECT_EQ(back->excluded_channels, 5u);
    // A second entry that differs: both entries are written.
    l.blend_if.ranges[1].underlying.white = {200, 255};
    expect_round_trip(l);
}

TEST(ContentM, KindsFormsAndTexts) {
    const std::string raster = std::string(R"({"kind": "raster", "surface": )") + std::string(kGray) + "}";
    const std::string fill = R"({"Solid": {"mode": "Rgb", "c": [0, 0, 1, 0], "alpha": 1}})";
    check_cases<ContentM>({
        {raster, "ok"},
        {std::string(R"({"surface": )") + std::string(kGray) + R"(, "note": 1, "kind": "raster"})", "ok"},
        {std::string(R"({"kind": "group", "children": [], "expanded": false, "surface": )") + std::string(kGray) + "}",
         "ok"},
        {R"({"kind": "Raster"})",
         "unknown variant `Raster`, expected one of `raster`, `group`, `adjustment`, `fill`, `text`, `shape`, `smart`"},
        {R"({"kind": "raster"})", "missing field `surface`"},
        {R"({"kind": "group", "expanded": true})", "missing field `children`"},
        {R"([])", "missing field `kind`"},
        {R"({"surface": {}})", "missing field `kind`"},
        {R"("raster")", "invalid type: string \"raster\", expected internally tagged enum ContentM"},
        {R"(["raster"])", "invalid length 0, expected struct variant ContentM::Raster with 1 element"},
        {R"(["fill", )" + fill + ", 1]", "invalid length 2, expected 1 element in sequence"},
        {R"(["fill", )" + fill + "]", "ok"},
        {R"(["group", [], true])", "ok"},
        {R"(["group", []])", "invalid length 1, expected struct variant ContentM::Group with 4 elements"},
        {R"(["group", [], true, null, [], 1])", "invalid length 5, expected 4 elements in sequence"},
        {R"({"kind": "adjustment", "adjustment": "Invert"})", "ok"},
        {R"({"kind": "adjustment"})", "missing field `adjustment`"},
    });
    // The tag as a number: only for values read from a buffered copy.
    EXPECT_EQ(outcome<ContentM>(R"({"kind": 0, "surface": {}})"),
              "invalid type: integer `0`, expected variant identifier");
    // ... which is what the children of a group in the array form are: 4
    // selects the text kind there.
    EXPECT_EQ(outcome<ContentM>(R"(["group", [)" + layer_text({}, R"([4])") + "], true]"),
              "invalid length 0, expected struct variant ContentM::Text with 14 elements");
    EXPECT_EQ(outcome<ContentM>(R"(["group", [)" + layer_text({}, R"([7])") + "], true]", records::Source::Buffered),
              "invalid value: integer `7`, expected variant index 0 <= i < 7");
    const auto group = read_ok<ContentM>(R"(["group", [)" + layer_text({}, R"([0, )" + std::string(kGray) + "]") +
                                         "], true]");
    ASSERT_TRUE(std::holds_alternative<GroupContentM>(group));
    const auto& g = std::get<GroupContentM>(group);
    ASSERT_EQ(g.children.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RasterContentM>(g.children[0].content));
    EXPECT_TRUE(g.expanded);
    EXPECT_FALSE(g.artboard);

    // Written: the kind first, then the kind's members; a group without
    // divider blocks leaves the key out; "Invert" is a bare string.
    const auto r = read_ok<ContentM>(raster);
    EXPECT_EQ(records::write_text(r).find("{\n  \"kind\": \"raster\",\n  \"surface\": {"), 0u);
    EXPECT_EQ(records::write_text(ContentM(GroupContentM{})),
              "{\n  \"kind\": \"group\",\n  \"children\": [],\n  \"expanded\": true,\n  \"artboard\": null\n}");
    const std::string invert = records::write_text(ContentM(AdjustmentContentM{doc::Adjustment{doc::Invert{}}}));
    EXPECT_EQ(invert, "{\n  \"kind\": \"adjustment\",\n  \"adjustment\": \"Invert\"\n}");
    expect_round_trip(ContentM(AdjustmentContentM{doc::Adjustment{doc::Invert{}}}));
    GroupContentM with_blocks;
    with_blocks.divider_blocks = {{"6c736374", std::string(64, 'b')}};
    with_blocks.artboard = doc::Artboard{{0, 0, 100, 50}, doc::BackgroundCustom{color::Color::rgb(0, 1, 0)}, ""};
    expect_round_trip(ContentM(with_blocks));
}

TEST(LayerParts, VideoFillCacheArtboardAndVectorMask) {
    const std::string s(kGray);
    check_cases<VideoDataM>({
        {R"({"frames": [], "source": "Blank", "fps": 30})", "ok"},
        {R"([[], "Blank"])", "invalid length 2, expected struct VideoDataM with 4 elements"},
        {R"([[], "Blank", 24])", "ok"},
        {R"({"frames": [], "source": "File", "fps": 30})", "invalid type: unit variant, expected struct variant"},
        {R"({"frames": [], "source": "blank", "fps": 30})", "unknown variant `blank`, expected `Blank` or `File`"},
        {R"({"frames": [], "source": {"File": {}}, "fps": 30})", "missing field `path`"},
        {R"({"frames": {}, "source": "Blank", "fps": 30})", "invalid type: map, expected a sequence"},
    });
    const auto v = read_ok<VideoDataM>(R"({"frames": [], "source": {"File": {"path": "/clip.mov"}}, "fps": 30})");
    EXPECT_FALSE(v.show_altered);
    EXPECT_EQ(v.source, doc::VideoSource(doc::VideoFile{"/clip.mov"}));
    expect_round_trip(v);

    check_cases<FillCacheM>({
        {R"({"fill": {"Solid": {"mode": "Rgb", "c": [0, 0, 1, 0], "alpha": 1}}, "surface": )" + s + "}", "ok"},
        {R"({"surface": )" + s + "}", "missing field `fill`"},
        {"[" + s + "]", "invalid value: map, expected map with a single key"},
    });

    check_cases<doc::Artboard>({
        {R"({"rect": {"x0": 0, "y0": 0, "x1": 10, "y1": 10}, "background": "white"})", "ok"},
        {R"([{"x0": 0, "y0": 0, "x1": 10, "y1": 10}, "white"])", "ok"},
        {R"({"rect": {"x0": 0, "y0": 0, "x1": 10, "y1": 10}, "background": "white", "preset": null})",
         "invalid type: null, expected a string"},
        {R"({"preset": "A4"})", "missing field `rect`"},
        {R"({"rect": [0, 0, 1, 1], "background": "Custom"})",
         "unknown variant `Custom`, expected one of `white`, `black`, `transparent`, `custom`"},
    });
    EXPECT_EQ(read_ok<doc::Artboard>(R"([{"x0": 0, "y0": 0, "x1": 10, "y1": 10}, "white"])").preset, "");

    check_cases<doc::VectorMask>({
        {R"({"path": {"subpaths": []}, "enabled": true, "linked": true, "density": 1, "feather": 0})", "ok"},
        {R"({"path": {"subpaths": []}, "enabled": true, "linked": true, "density": null, "feather": 0})",
         "invalid type: null, expected f32"},
        {R"([{"subpaths": []}, true, true, 1])", "invalid length 4, expected struct VectorMask with 5 elements"},
    });
}

}  // namespace
}  // namespace lf::format::manifest
