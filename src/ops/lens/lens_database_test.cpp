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
    ASSERT_EQ(db->lenses.size(), 2u);
    ASSERT_EQ(db->cameras.size(), 2u);
    const LensProfile& l = db->lenses[0];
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
    ASSERT_EQ(skipped->lenses.size(), 1u);
    EXPECT_TRUE(skipped->lenses[0].distortion.empty());
}

LensProfile lens(std::string maker, std::string model, std::string mount, std::vector<double> focals = {}) {
    LensProfile l;
    l.maker = std::move(maker);
    l.model = std::move(model);
    l.mount = std::move(mount);
    for (double f : focals) l.distortion.push_back({f, 0, {0.01, 0, 0}});
    return l;
}

TEST(LensDatabase, Lookups) {
    LensDatabase db;
    db.cameras = {{"Acme", "X100", "acme", {"ACME CORPORATION ACME X100"}, "", 1.5},
                  {"", "Anything", "open", {}, "", 1.0},
                  {"Nikon", "D750", "nikonF", {}, "", 1.0}};
    db.lenses = {lens("Nikon", "AF-S 18-55mm f/3.5-5.6G VR", "nikonF", {18, 55}),
                 lens("Nikon", "AF-S 50mm f/1.8G", "nikonF", {50}), lens("Acme", "Fixed 23mm", "acme")};
    // The alias carries the long EXIF form; doubled spaces normalise away.
    EXPECT_EQ(db.find_camera(std::string("ACME CORPORATION"), std::string("ACME  X100")), &db.cameras[0]);
    EXPECT_EQ(db.find_camera(std::string("Whoever"), std::string("anything")), &db.cameras[1]);
    EXPECT_EQ(db.find_camera(std::string("Nikon"), std::nullopt), nullptr);
    // One lens on the mount: an empty lens text finds it; two: none.
    EXPECT_EQ(db.lens_for_camera(std::nullopt, &db.cameras[0]), &db.lenses[2]);
    EXPECT_EQ(db.lens_for_camera(std::nullopt, &db.cameras[2]), nullptr);
    // Part of a longer model is found in the second pass.
    EXPECT_EQ(db.lens_for_camera(std::string("AF-S 50mm"), &db.cameras[2]), &db.lenses[1]);
    EXPECT_EQ(db.lens_by_name("nikon af-s 50mm f/1.8g"), &db.lenses[1]);
    // Focal tolerance around 18..55 mm: 0.5 mm.
    ExifLensInfo info{std::string("Nikon"), std::string("D750"), std::string("AF-S 18-55mm f/3.5-5.6G VR"), 55.4, {}};
    EXPECT_TRUE(db.match_profile(info));
    for (double f : {56.0, 17.4, 200.0}) {
        info.focal_length = f;
        EXPECT_FALSE(db.match_profile(info)) << f;
    }
    info.focal_length = 17.6;
    EXPECT_TRUE(db.match_profile(info));
}

}  // namespace
}  // namespace lf::ops
