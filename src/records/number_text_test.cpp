#include "records/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace lf::records {
namespace {

TEST(NumberText, F32UsesShortestDigitsOfTheSinglePrecisionValue) {
    struct Case {
        float v;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, "1.0"},          {0.1f, "0.1"},        {12.5f, "12.5"},
        {100.0f, "100.0"},      {-0.0f, "-0.0"},      {0.0f, "0.0"},
        {1e12f, "1000000000000.0"}, {1e13f, "1e+13"}, {1e-6f, "0.000001"},
        {1e-7f, "1e-7"},        {1.5e-7f, "1.5e-7"},  {FLT_MAX, "3.4028235e+38"},
        {-2.5f, "-2.5"},        {0.001234f, "0.001234"}, {1.5e20f, "1.5e+20"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const auto& c : cases) EXPECT_EQ(f32_text(c.v), c.text) << c.text;
}

TEST(NumberText, F64FixedRangeIsMinus5To15) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1.0"},         {1e16, "1e+16"},      {1e15, "1000000000000000.0"},
        {1e-5, "0.00001"},    {1e-6, "1e-6"},       {5e-324, "5e-324"},
        {-0.0, "-0.0"},       {2.5e-7, "2.5e-7"},   {1e300, "1e+300"},
        {0.1, "0.1"},         {static_cast<double>(0.1f), "0.10000000149011612"},
        {123456.789, "123456.789"}, {DBL_MAX, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(f64_text(c.v), c.text) << c.text;
}

}  // namespace
}  // namespace lf::records
