#include "doc/measurement.h"

#include <gtest/gtest.h>

#include <limits>

#include "doc/display_name.h"

namespace lf::doc {
namespace {

TEST(MeasurementScale, Describe) {
    struct Case {
        double pixels, logical;
        const char* units;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1, 1, "pixels", "1 pixels = 1.0000 pixels"},
        {2.5, 1, "cm", "2.5 pixels = 1.0000 cm"},
        {3, 1, "cm", "3 pixels = 1.0000 cm"},
        {0.1, 2.54, "in", "0.1 pixels = 2.5400 in"},
        {1e-7, 0.123456, "mm", "0.0000001 pixels = 0.1235 mm"},
        {-4, -0.5, "", "-4 pixels = -0.5000 "},
        {1e300, 1, "km", "9223372036854775807 pixels = 1.0000 km"},
        {-1e300, 1, "km", "-9223372036854775808 pixels = 1.0000 km"},
        {inf, inf, "x", "inf pixels = inf x"},
        {std::numeric_limits<double>::quiet_NaN(), -inf, "x", "NaN pixels = -inf x"},
    };
    for (const auto& c : cases) EXPECT_EQ((MeasurementScale{c.units, c.pixels, c.logical}.describe()), c.text);
    EXPECT_EQ(format_measure_value(MeasurementScale{}), "1 pixels = 1.0000 pixels");
}

TEST(MeasurementScale, DefaultTestIsExact) {
    EXPECT_TRUE(MeasurementScale{}.is_default());
    EXPECT_FALSE((MeasurementScale{"Pixels", 1, 1}).is_default());
    EXPECT_FALSE((MeasurementScale{"pixels", 1, 1.0000001}).is_default());
    EXPECT_FALSE((MeasurementScale{"pixels", std::numeric_limits<double>::quiet_NaN(), 1}).is_default());
}

TEST(DisplayName, StripsNulsAndLocalisationKeys) {
    using namespace std::string_literals;
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"$$$/Patterns/Bubbles=Bubbles\0\0"s, "Bubbles"},
        {"$$$/NoText", "$$$/NoText"},
        {"$$$/Empty=", ""},
        {"$$$/A=b=c", "b=c"},
        {"$$$=x", "$$$=x"},
        {"Plain name", "Plain name"},
        {"Trailing\0"s, "Trailing"},
        {"Inner\0nul"s, "Inner\0nul"s},
        {"\0\0"s, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(display_name(c.in), c.out);
    EXPECT_EQ(trim_trailing_nuls("x\0"s), "x");
}

}  // namespace
}  // namespace lf::doc
