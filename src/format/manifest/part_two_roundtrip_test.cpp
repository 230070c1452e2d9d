// Random records of every adjustment kind, effect item, fill, content kind and
// document-level record of the layer contents and document data, written and
// read back alone (both reading modes) and inside the document record.

#include <gtest/gtest.h>

#include "format/manifest/part_two_random.h"
#include "records/parse.h"
#include "records/read.h"
#include "records/write.h"

namespace lf::format::manifest {
namespace {

using testing::PartTwoRandom;

template <class T>
::testing::AssertionResult round_trips(const T& value, records::Source source = records::Source::Tree) {
    const std::string text = records::write_text(value);
    auto tree = records::parse_json(text);
    if (!tree) return ::testing::AssertionFailure() << "parse: " << tree.error().message() << "\n" << text;
    // nlohmann's own parser takes the written text too.
    if (!nlohmann::json::accept(text)) return ::testing::AssertionFailure() << "nlohmann refuses\n" << text;
    auto back = records::read_value<T>(*tree, source);
    if (!back) return ::testing::AssertionFailure() << back.error().message() << "\n" << text;
    if (!(*back == value)) return ::testing::AssertionFailure() << "differs after reading back\n" << text;
    if (records::write_text(*back) != text) return ::testing::AssertionFailure() << "written twice differently";
    return ::testing::AssertionSuccess();
}

constexpr records::Source kBoth[] = {records::Source::Tree, records::Source::Buffered};

TEST(PartTwoRoundTrip, EveryKindAlone) {
    PartTwoRandom gen(17);
    for (int round = 0; round < 40; ++round) {
        for (auto source : kBoth) {
            for (std::size_t k = 0; k < doc::kAdjustmentKindCount; ++k)
                ASSERT_TRUE(round_trips(gen.adjustment(k), source)) << "adjustment " << k;
            for (std::size_t k = 0; k < doc::kEffectKindCount; ++k)
                ASSERT_TRUE(round_trips(gen.effect(k), source)) << "effect " << k;
            for (std::size_t k = 0; k < 3; ++k) ASSERT_TRUE(round_trips(gen.fill(k), source)) << "fill " << k;
            ASSERT_TRUE(round_trips(gen.text_content(3), source));
            ASSERT_TRUE(round_trips(gen.shape(), source));
            ASSERT_TRUE(round_trips(gen.smart(2), source));
            ASSERT_TRUE(round_trips(gen.live_shape(), source));
        }
        // Document-level records are read from the tree.
        ASSERT_TRUE(round_trips(gen.slices()));
        ASSERT_TRUE(round_trips(gen.variables()));
        ASSERT_TRUE(round_trips(gen.metadata()));
        ASSERT_TRUE(round_trips(gen.named_path()));
        ASSERT_TRUE(round_trips(gen.text_styles()));
        ASSERT_TRUE(round_trips(gen.path()));
    }
}

TEST(PartTwoRoundTrip, InsideTheDocumentRecord) {
    PartTwoRandom gen(1717);
    for (int round = 0; round < 10; ++round) {
        // Every content kind of these records, each layer with every effect kind.
        const DocM doc = gen.doc(10);
        ASSERT_TRUE(round_trips(doc)) << "round " << round;
        // Also as the children of a group.
        DocM nested;
        GroupContentM group;
        for (std::size_t i = 0; i < 5; ++i) group.children.push_back(gen.layer(i));
        LayerM g;
        g.content = std::move(group);
        nested.layers.push_back(std::move(g));
        ASSERT_TRUE(round_trips(nested)) << "round " << round;
    }
}

}  // namespace
}  // namespace lf::format::manifest
