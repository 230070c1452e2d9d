// Random records written and read back are equal: through the text (also
// parsed by nlohmann as a peer check that the text is JSON of the same values)
// and through the value tree.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "records/read.h"
#include "records/records_test_types.h"
#include "records/value.h"
#include "records/write.h"
#include "records/records_test_random.h"

namespace lf::records::testing {
namespace {

TEST(RoundTrip, RandomDocumentsSurviveTextAndValueTree) {
    RandomRecords gen(20240611);
    for (int i = 0; i < 300; ++i) {
        const DocM doc = gen.doc(6);
        const std::string text = write_text(doc);

        auto tree = parse_json(text);
        ASSERT_TRUE(tree) << tree.error().message();
        ASSERT_EQ(*tree, nlohmann::json::parse(text)) << "iteration " << i;

        auto back = read_value<DocM>(*tree);
        ASSERT_TRUE(back) << back.error().message() << "\n" << text;
        ASSERT_EQ(*back, doc) << "iteration " << i << "\n" << text;
        ASSERT_EQ(write_text(*back), text);

        auto from_value = read_value<DocM>(to_value(doc));
        ASSERT_TRUE(from_value) << from_value.error().message();
        ASSERT_EQ(*from_value, doc) << "iteration " << i;
    }
}

TEST(RoundTrip, EveryWrittenRecordReadsBackEvenWithNonFiniteNumbers) {
    RandomRecords gen(977);
    gen.non_finite = true;
    for (int i = 0; i < 300; ++i) {
        const DocM doc = gen.doc(6);
        const std::string text = write_text(doc);
        ASSERT_TRUE(nlohmann::json::accept(text)) << text;
        auto back = read_text<DocM>(text);
        ASSERT_TRUE(back) << back.error().message() << "\n" << text;
        // What was read is what was stored: written again it gives the same text.
        ASSERT_EQ(write_text(*back), text) << "iteration " << i;
    }
}

TEST(RoundTrip, NonFiniteNumbersAreStoredAsFiniteOnesButValueTreesKeepNull) {
    struct Case {
        double in;
        float f32_back;
        double f64_back;
    };
    const float fmax = std::numeric_limits<float>::max();
    const double dmax = std::numeric_limits<double>::max();
    const Case cases[] = {
        {NAN, 0.0f, 0.0},
        {-NAN, 0.0f, 0.0},
        {INFINITY, fmax, dmax},
        {-INFINITY, -fmax, -dmax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text<float>(write_text(static_cast<float>(c.in))), c.f32_back) << c.in;
        EXPECT_EQ(read_text<double>(write_text(c.in)), c.f64_back) << c.in;
        EXPECT_TRUE(to_value(static_cast<float>(c.in)).is_null());
        EXPECT_TRUE(to_value(c.in).is_null());
    }
    // A stored number beyond the f32 range reads into an f32 field as the
    // largest finite f32 of its sign.
    EXPECT_EQ(read_text<float>("1e39"), fmax);
    EXPECT_EQ(read_text<float>("-1e300"), -fmax);
    EXPECT_EQ(read_text<float>("3.4028235e+38"), fmax);
    EXPECT_EQ(read_text<float>("1.7976931348623157e+308"), fmax);
    EXPECT_EQ(read_text<std::vector<float>>("[1e39, 0.5, -1e39]"), (std::vector<float>{fmax, 0.5f, -fmax}));
}

TEST(RoundTrip, EveryFiniteFloatPatternSurvivesItsNumberText) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const auto bits32 = static_cast<std::uint32_t>(rng());
        const float f = std::bit_cast<float>(bits32);
        const double d = std::bit_cast<double>(rng());
        if (std::isfinite(f)) {
            auto r = read_text<float>(write_text(f));
            ASSERT_TRUE(r);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(*r), bits32) << write_text(f);
        }
        if (std::isfinite(d)) {
            auto r = read_text<double>(write_text(d));
            ASSERT_TRUE(r);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*r), std::bit_cast<std::uint64_t>(d)) << write_text(d);
        }
    }
}

}  // namespace
}  // namespace lf::records::testing
