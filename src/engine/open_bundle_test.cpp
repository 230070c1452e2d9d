// Opening files on a job thread without an importer: bundles open, with
// their ids kept unless an open document already holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/engine.h"
#include "format/bundle/bundle_fixture.h"
#include "format/bundle/bundle_writer.h"

namespace lf::engine {
namespace {

namespace fs = std::filesystem;

TEST(OpenInBackground, OpensSavedBundlesAndKeepsIdsUnique) {
    const auto original = format::testing::every_kind_document();
    auto bytes = format::save_bundle(original);
    ASSERT_TRUE(bytes);
    const fs::path path = fs::temp_directory_path() / fmt::format("lf_open_bundle_{}.brloom", ::getpid());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));

    Engine e;
    auto first = e.open_in_background("doc.brloom", FileSource{path.string(), {}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(e.wait_for_job(std::get<JobMarker>(*first).job));
    ASSERT_EQ(e.documents.size(), 1u);
    EXPECT_EQ(e.documents[0].document->all_layer_ids(), original.all_layer_ids());

    // The same file again, by its bytes under another name: fresh ids.
    auto second = e.open_in_background("copy", FileSource{std::nullopt, *bytes});
    ASSERT_TRUE(second);
    ASSERT_TRUE(e.wait_for_job(std::get<JobMarker>(*second).job));
    ASSERT_EQ(e.documents.size(), 2u);
    const auto a = e.documents[0].document->all_layer_ids();
    for (auto id : e.documents[1].document->all_layer_ids()) EXPECT_EQ(std::ranges::find(a, id), a.end());
    EXPECT_NE(e.documents[0].id(), e.documents[1].id());

    // Anything else is refused, and nothing is added.
    auto other = e.open_in_background("scan.tif", FileSource{std::nullopt, {1, 2, 3}});
    ASSERT_TRUE(other);
    auto refused = e.wait_for_job(std::get<JobMarker>(*other).job);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "cannot open `scan.tif`: only .brloom documents can be opened here");
    EXPECT_EQ(e.documents.size(), 2u);
    fs::remove(path);
}

}  // namespace
}  // namespace lf::engine
