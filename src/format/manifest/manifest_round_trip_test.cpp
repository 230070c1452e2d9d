// Random manifests (every record of the manifest, groups nested several
// levels) written and read back are equal: through the records reader, through
// the manifest reader that reads the layer tree one layer at a time, and with
// nlohmann's parser as a peer check that the written text is JSON of the same
// values.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "format/manifest/manifest_random.h"
#include "format/manifest/read_manifest.h"
#include "records/parse.h"
#include "records/read.h"
#include "records/write.h"

namespace lf::format::manifest {
namespace {

TEST(ManifestRoundTrip, RandomManifestsReadBackEqual) {
    testing::ManifestRandom gen(20261218);
    for (int i = 0; i < 200; ++i) {
        const Manifest m = gen.manifest(1 + gen.below(6), 4);
        const std::string text = records::write_text(m);

        // nlohmann accepts the text and sees the same values as our parser.
        const nlohmann::json peer = nlohmann::json::parse(text);
        auto tree = records::parse_json(text);
        ASSERT_TRUE(tree) << tree.error().message();
        ASSERT_EQ(*tree, peer) << "iteration " << i;

        auto direct = records::read_value<Manifest>(*tree);
        ASSERT_TRUE(direct) << direct.error().message() << "\n" << text;
        ASSERT_EQ(*direct, m) << "iteration " << i;

        auto read = read_manifest_text(text);
        ASSERT_TRUE(read) << read.error().message();
        ASSERT_EQ(*read, m) << "iteration " << i;
        ASSERT_EQ(records::write_text(*read), text);
    }
}

TEST(ManifestRoundTrip, EveryWrittenManifestReadsBackEvenWithNonFiniteNumbers) {
    testing::ManifestRandom gen(977);
    gen.non_finite = true;
    for (int i = 0; i < 100; ++i) {
        const Manifest m = gen.manifest(1 + gen.below(5), 3);
        const std::string text = records::write_text(m);
        ASSERT_TRUE(nlohmann::json::accept(text));
        auto read = read_manifest_text(text);
        ASSERT_TRUE(read) << read.error().message() << "\n" << text;
        // What was read is what was stored.
        ASSERT_EQ(records::write_text(*read), text) << "iteration " << i;
    }
}

TEST(ManifestRoundTrip, NonFiniteNumbersAreStoredReadably) {
    testing::ManifestRandom gen(5);
    Manifest m = gen.manifest(3, 1);
    m.document.guides.horizontal = {std::numeric_limits<float>::quiet_NaN(), -INFINITY};
    m.document.resolution_dpi = INFINITY;
    m.document.layers[0].opacity = std::numeric_limits<float>::quiet_NaN();
    const std::string text = records::write_text(m);
    auto read = read_manifest_text(text);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(read->document.guides.horizontal, (std::vector<float>{0, -std::numeric_limits<float>::max()}));
    EXPECT_EQ(read->document.resolution_dpi, std::numeric_limits<float>::max());
    EXPECT_EQ(read->document.layers[0].opacity, 0.0f);
    EXPECT_EQ(records::write_text(*read), text);
}

}  // namespace
}  // namespace lf::format::manifest
