// The document record and the manifest root as stored.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "format/manifest/doc_m.h"
#include "format/manifest/manifest_test_util.h"
#include "records/value.h"

namespace lf::format::manifest {
namespace {

using namespace testing;
using Json = nlohmann::json;

DocM empty_doc() {
    DocM d;
    d.id = 7;
    d.name = "Untitled-1";
    d.size = {640, 480};
    return d;
}

TEST(DocM, EmptyDocumentTextAndDefaults) {
    const std::string text = records::write_text(empty_doc());
    const Json tree = Json::parse(text);
    // Every key but `slices`, in declaration order.
    EXPECT_EQ(tree.size(), 28u);
    EXPECT_FALSE(tree.contains("slices"));
    for (const char* key : {"icc_profile", "selection", "work_path", "clipping_path", "quick_mask", "color_table",
                            "duotone", "last_applied_comp", "last_document_state", "timeline"})
        EXPECT_TRUE(tree.at(key).is_null()) << key;
    for (const char* key : {"layers", "channels", "paths", "patterns", "layer_comps", "notes"})
        EXPECT_EQ(tree.at(key), Json::array()) << key;
    EXPECT_EQ(tree.at("metadata"), Json::parse(R"({"xmp": null, "exif": null, "psd_resources": [],
                                                   "psd_global_blocks": []})"));
    EXPECT_LT(text.find("\"global_light\""), text.find("\"paths\""));
    EXPECT_LT(text.find("\"notes\""), text.find("\"text_styles\""));
    expect_round_trip(empty_doc());

    // The keys from `paths` on may all be absent.
    Json required;
    for (const char* key : {"id", "name", "size", "resolution_dpi", "mode", "depth", "icc_profile", "layers",
                            "channels", "guides", "selection", "metadata", "global_light"})
        required[key] = tree.at(key);
    EXPECT_EQ(records::read_value<DocM>(required), empty_doc());
    Json no_profile = required;
    no_profile.erase("icc_profile");
    no_profile.erase("selection");
    EXPECT_EQ(records::read_value<DocM>(no_profile), empty_doc());
}

TEST(DocM, RequiredKeysNullsAndArrayForm) {
    const Json tree = Json::parse(records::write_text(empty_doc()));
    auto without = [&](std::initializer_list<const char*> keys) {
        Json t = tree;
        for (const char* k : keys) t.erase(k);
        return t.dump();
    };
    auto with = [&](const char* key, Json v) {
        Json t = tree;
        t[key] = std::move(v);
        return t.dump();
    };
    check_cases<DocM>({
        {without({"global_light"}), "missing field `global_light`"},
        {without({"name", "metadata", "id"}), "missing field `id`"},
        {without({"channels", "guides"}), "missing field `channels`"},
        {with("paths", nullptr), "invalid type: null, expected a sequence"},
        {with("measurement", nullptr), "invalid type: null, expected struct Measurement"},
        {with("last_applied_comp", 4294967296), "invalid value: integer `4294967296`, expected u32"},
        {with("id", -1), "invalid value: integer `-1`, expected u64"},
        {with("resolution_dpi", "72"), "invalid type: string \"72\", expected f32"},
        {with("metadata", Json::parse(R"({"xmp": null})")), "missing field `psd_resources`"},
        {"true", "invalid type: boolean `true`, expected struct DocM"},
    });
    // Array form: the first 13 values are needed, the rest may be cut off.
    Json arr = Json::array();
    for (const char* key : {"id", "name", "size", "resolution_dpi", "mode", "depth", "icc_profile", "layers",
                            "channels", "guides", "selection", "metadata", "global_light"})
        arr.push_back(tree.at(key));
    EXPECT_EQ(records::read_value<DocM>(arr), empty_doc());
    arr.erase(arr.size() - 1);
    EXPECT_EQ(records::read_value<DocM>(arr).error().message(),
              "invalid length 12, expected struct DocM with 29 elements");
}

TEST(DocM, SliceGroupNameAloneIsKept) {
    DocM d = empty_doc();
    d.slices.group_name = "Site";
    const std::string text = records::write_text(d);
    ASSERT_NE(text.find("\"slices\""), std::string::npos) << text;
    auto back = records::read_text<DocM>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->slices.group_name, "Site");
    EXPECT_EQ(*back, d);
}

TEST(Manifest, RootKeysAndNullPreviews) {
    Manifest m;
    m.document = empty_doc();
    const std::string text = records::write_text(m);
    EXPECT_EQ(text.find("{\n  \"format_version\": 1,\n  \"generator\": \"lumenforge-format 1.1.2\",\n  \"document\": {"),
              0u);
    EXPECT_NE(text.find("\n  \"thumbnail\": null,\n  \"composite\": null\n}"), std::string::npos);
    Json tree = Json::parse(text);
    tree.erase("thumbnail");
    tree.erase("composite");
    EXPECT_EQ(records::read_value<Manifest>(tree), m);
    m.thumbnail = "thumb.png";
    expect_round_trip(m);
}

}  // namespace
}  // namespace lf::format::manifest
