#include "core/describe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lf::core::test_records {

enum class Op : std::uint8_t { Combine, Subtract, Join };
LF_ENUM(Op, Combine, Subtract, Join)

struct Pt {
    double x = 0, y = 0;
    bool operator==(const Pt&) const = default;
};
LF_REFLECT(Pt, x, y)

struct Empty {};
LF_REFLECT(Empty)

struct Custom {
    float amount = 0;
};
LF_REFLECT(Custom, amount)

struct Rec {
    std::string name;
    std::vector<Pt> points;
    std::optional<float> opacity;
    Op op = Op::Combine;
    std::variant<Empty, Custom> kind;
    std::array<std::uint8_t, 2> bytes{};
};
LF_REFLECT(Rec, name, points, opacity, op, kind, bytes)

TEST(Describe, RecordsListEveryFieldInOrder) {
    Rec r{"a \"b\"", {{1, 2.5}}, 0.1f, Op::Join, Custom{-0.0f}, {{1, 255}}};
    EXPECT_EQ(describe(r),
              "Rec { name: \"a \\\"b\\\"\", points: [Pt { x: 1, y: 2.5 }], opacity: Some(0.1), op: Join, "
              "kind: Custom { amount: -0 }, bytes: [1, 255] }");
    Rec e;
    EXPECT_EQ(describe(e), "Rec { name: \"\", points: [], opacity: None, op: Combine, kind: Empty, bytes: [0, 0] }");
}

TEST(Describe, PairsAndTuplesInParentheses) {
    const std::vector<std::pair<std::string, std::string>> blocks{{"6c736374", "ab"}};
    EXPECT_EQ(describe(blocks), "[(\"6c736374\", \"ab\")]");
    EXPECT_EQ(describe(std::tuple<int, float, bool>{1, 0.5f, true}), "(1, 0.5, true)");
}

TEST(Describe, NumbersAreShortestRoundTripAndDistinguishSignedZero) {
    EXPECT_EQ(describe(0.1), "0.1");
    EXPECT_EQ(describe(0.1f), "0.1");
    EXPECT_EQ(describe(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_NE(describe(0.0), describe(-0.0));
    EXPECT_NE(describe_digest(Pt{0, 1}), describe_digest(Pt{1, 0}));
}

TEST(Reflect, EnumNamesParseBack) {
    EXPECT_EQ(enum_name(Op::Subtract), "Subtract");
    EXPECT_EQ(parse_enum<Op>("Join"), Op::Join);
    EXPECT_FALSE(parse_enum<Op>("join"));
    EXPECT_EQ(enum_count<Op>(), 3u);
    EXPECT_EQ(field_count<Rec>(), 6u);
}

}  // namespace lf::core::test_records
