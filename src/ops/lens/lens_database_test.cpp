#include "ops/lens/lens_database.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace lf::ops {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sample was made by lensfun_to_json.py from two lenses of lensfun's own
// database (tests/data/ops/lensfun-sample.xml).
TEST(LensDatabase, ReadsTheConvertedLensfunSample) {
    const auto db = read_lens_database(slurp(std::string(LF_TEST_DATA) + "/ops/lens-database-sample.json"));
    ASSERT_TRUE(db);
    ASSERT_EQ(db->size(), 2u);
    const LensProfile& l = (*db)[0];
    EXPECT_EQ(l.maker, "DJI");
    EXPECT_DOUBLE_EQ(l.crop_factor, 5.64);
    ASSERT_FALSE(l.distortion.empty());
    EXPECT_EQ(l.distortion[0].model, 2.0);  // ptLens
    const auto e = lens_profile_at(l, l.distortion[0].focal, 2.8, std::nullopt);
    ASSERT_TRUE(e.distortion);
    EXPECT_EQ(e.distortion->model, DistortionModel::PtLens);
    EXPECT_DOUBLE_EQ(e.calibration_crop_factor, 5.64);
}

TEST(LensDatabase, BadInput) {
    EXPECT_FALSE(read_lens_database("{not json"));
    EXPECT_FALSE(read_lens_database("{\"x\": 1}"));
    const auto skipped = read_lens_database(
        R"([1, {"maker": "A", "model": "B", "distortion": [{"focal": 1, "model": "fisheye", "terms": [0,0,0]},
                                                           {"focal": 2, "model": "poly3", "terms": [0.1]}]}])");
    ASSERT_TRUE(skipped);
    ASSERT_EQ(skipped->size(), 1u);
    EXPECT_TRUE((*skipped)[0].distortion.empty());
}

}  // namespace
}  // namespace lf::ops
