// Parameter declarations: the schema text generated from them and the one
// reader that fills a command's typed struct.

#include <gtest/gtest.h>

#include "commands/params/layer_only.h"
#include "commands/params/param_decl.h"
#include "engine/engine.h"
#include "engine/engine_test_util.h"

namespace lf::commands::params {
namespace {

struct Sample {
    bool tidy = false;
    float width = 0;
    std::string_view mode;
    std::optional<std::uint64_t> layer;
    std::optional<double> x;
};

const Field<Sample> kSample[] = {
    {{.name = "tidy", .type = ParamType::Flag, .shown = "bool", .fallback = "true"}, &Sample::tidy},
    {{.name = "width", .type = ParamType::Number, .shown = "1..200", .fallback = "1", .min = 1, .max = 200},
     &Sample::width},
    {{.name = "mode", .type = ParamType::Choice, .shown = R"("replace|add|subtract")", .fallback = R"("add")"},
     &Sample::mode},
    {{.name = "layer", .type = ParamType::Index, .shown = "id", .optional = true}, &Sample::layer},
    {{.name = "x", .type = ParamType::Coordinate, .shown = "px"}, &Sample::x},
};

TEST(ParamDecl, SchemaTextIsGeneratedInTheCommandListForm) {
    EXPECT_EQ(schema_text<Sample>(kSample),
              R"({"tidy":bool=true,"width":1..200=1,"mode":"replace|add|subtract"="add","layer":id?,"x":px})");
    EXPECT_EQ(schema_text(std::span<const ParamDecl>{}), "{}");
    EXPECT_EQ(schema_text(std::span<const ParamDecl>{}, " → {layer}"), "{} → {layer}");
}

TEST(ParamDecl, ReaderFillsTheTypedStruct) {
    const auto defaults = read_params<Sample>("t.cmd", kSample, Json(nullptr));
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->tidy);
    EXPECT_EQ(defaults->width, 1.0f);
    EXPECT_EQ(defaults->mode, "add");
    EXPECT_EQ(defaults->layer, std::nullopt);
    EXPECT_EQ(defaults->x, std::nullopt);

    const auto given = read_params<Sample>(
        "t.cmd", kSample,
        Json{{"tidy", false}, {"width", 500}, {"mode", "subtract"}, {"layer", 7}, {"x", -2.5}});
    ASSERT_TRUE(given);
    EXPECT_FALSE(given->tidy);
    EXPECT_EQ(given->width, 200.0f);  // clamped to the declared range
    EXPECT_EQ(given->mode, "subtract");
    EXPECT_EQ(given->layer, 7u);
    EXPECT_EQ(given->x, -2.5);
}

TEST(ParamDecl, LenientKindsFallBackAndStrictKindsRefuse) {
    // Choice, Index and Coordinate never refuse: unknown values read as the default or none.
    const auto lenient =
        read_params<Sample>("t.cmd", kSample, Json{{"mode", "multiply"}, {"layer", -1}, {"x", "12"}});
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->mode, "add");
    EXPECT_EQ(lenient->layer, std::nullopt);
    EXPECT_EQ(lenient->x, std::nullopt);

    struct Case {
        Json params;
        const char* refusal;
    };
    const Case cases[] = {
        {Json{{"tidy", 1}}, "invalid parameters for `t.cmd`: `tidy` must be true or false"},
        {Json{{"width", "3"}}, "invalid parameters for `t.cmd`: `width` must be a number"},
    };
    for (const Case& c : cases) {
        const auto r = read_params<Sample>("t.cmd", kSample, c.params);
        ASSERT_FALSE(r) << c.params.dump();
        EXPECT_EQ(r.error().message(), c.refusal);
    }
}

TEST(ParamDecl, DeclaredRefusalTextReplacesTheReadersOwn) {
    const ParamDecl decl{.name = "width", .type = ParamType::Number, .shown = "px", .min = 0, .max = 10,
                         .refusal = "width needs a number of pixels"};
    const auto r = read_value("t.cmd", decl, Json{{"width", true}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid parameters for `t.cmd`: width needs a number of pixels");
    EXPECT_EQ(choices({.name = "m", .type = ParamType::Choice, .shown = R"("a|b|c")"}),
              (std::vector<std::string_view>{"a", "b", "c"}));
}

TEST(LayerOnly, GivenLayerElseTheActiveOne) {
    EXPECT_EQ(layer_only_schema(), R"({"layer":id?})");
    Engine e;
    EXPECT_EQ(layer_or_active("t.cmd", e, Json::object()).error().message(), "no active layer");
    e.add_document(engine::testing::document_with({engine::testing::pixel_layer("A")}), std::nullopt);
    const doc::LayerId active = e.active()->doc().layers[0].id;
    e.active()->active_layer = active;
    EXPECT_EQ(layer_or_active("t.cmd", e, Json::object()).value(), active);
    EXPECT_EQ(layer_or_active("t.cmd", e, Json{{"layer", 99}}).value(), 99u);  // existence is the command's check
    EXPECT_EQ(layer_or_active("t.cmd", e, Json{{"layer", -3}}).value(), active);
}

}  // namespace
}  // namespace lf::commands::params
