// Random records written and read back are equal: through the text (also
// parsed by nlohmann as a peer check that the text is JSON of the same values)
// and through the value tree.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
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
