#include "doc/json_value.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/describe.h"
#include "doc/layer.h"
#include "records/read.h"
#include "records/value.h"

namespace lf::doc {
namespace {

TEST(JsonValue, HeldUnchangedThroughRecords) {
    const auto tree = records::parse_json(
        R"({"command": "filter.blur.gaussianBlur", "params": {"radius": 2.5, "b": [1, null]}, "blend": "Screen",
            "opacity": 0.5, "visible": false})");
    ASSERT_TRUE(tree);
    const auto f = records::read_value<SmartFilter>(*tree);
    ASSERT_TRUE(f) << f.error().message();
    EXPECT_EQ(f->params->at("radius"), 2.5);
    EXPECT_EQ(f->blend, color::BlendMode::Screen);
    EXPECT_EQ(records::to_value(*f), *tree);

    // Copies share the value; equality and the description follow the content.
    const SmartFilter g = *f;
    EXPECT_EQ(g, *f);
    SmartFilter h = *f;
    h.params = JsonValue(nlohmann::json{{"radius", 3}});
    EXPECT_NE(h, *f);
    EXPECT_NE(core::describe(h), core::describe(*f));
    EXPECT_EQ(core::describe(JsonValue(nlohmann::json{{"b", 1}, {"a", 2}})), R"(Json({"a":2,"b":1}))");
    EXPECT_TRUE(JsonValue().is_null());
    EXPECT_EQ(JsonValue(), JsonValue(nlohmann::json()));
    EXPECT_EQ(JsonValue::object().dump(), "{}");
}

}  // namespace
}  // namespace lf::doc
