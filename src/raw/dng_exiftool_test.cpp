// exiftool reads the same camera facts from our DNG fixtures as the reader.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "raw/decode_raw.h"
#include "raw/dng_fixture_for_tests.h"

namespace lf::raw {
namespace {

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

TEST(DngPeer, ExiftoolReadsTheSameFacts) {
    if (std::system("command -v exiftool >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool not installed";
    testing::DngSpec s;
    s.width = 40;
    s.height = 30;
    s.cfa = {1, 0, 2, 1};
    s.raw_tags = [](auto& w, auto& t) {
        t.push_back(w.longs(50829, {2, 4, 28, 38}));
        t.push_back(w.rationals(50719, {2, 2}));
        t.push_back(w.rationals(50720, {20, 16}));
    };
    s.ifd0_tags = [](auto& w, auto& t) {
        t.push_back(w.ascii(271, "Peer Maker"));
        t.push_back(w.ascii(272, "Peer Model"));
        t.push_back(w.shorts(274, {8}));
    };
    const auto file = testing::make_dng(s);
    const auto path = std::filesystem::temp_directory_path() / ("lf_raw_peer_" + std::to_string(getpid()) + ".dng");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    auto tag = [&](const char* name) { return run("exiftool -s -s -s -n -" + std::string(name) + " " + path.string()); };
    auto img = decode_raw(file, codecs::DecodeLimits{});
    ASSERT_TRUE(img);
    EXPECT_EQ(tag("Make"), *img->make);
    EXPECT_EQ(tag("Model"), *img->model);
    EXPECT_EQ(tag("Orientation"), std::to_string(img->orientation));
    EXPECT_EQ(tag("CFAPattern2"), "1 0 2 1");
    EXPECT_EQ(tag("ActiveArea"), fmt::format("{} {} {} {}", img->active_area.y, img->active_area.x,
                                             img->active_area.y + img->active_area.h, img->active_area.x + img->active_area.w));
    EXPECT_EQ(tag("DefaultCropOrigin"), fmt::format("{} {}", img->crop.x - img->active_area.x, img->crop.y - img->active_area.y));
    EXPECT_EQ(tag("DefaultCropSize"), fmt::format("{} {}", img->crop.w, img->crop.h));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace lf::raw
