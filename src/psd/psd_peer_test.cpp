// Files written by ImageMagick and psd-tools, read and written back by this
// codec and compared with what those tools read from the same bytes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "psd/composite.h"
#include "psd/descriptor.h"
#include "psd/filter_effects.h"
#include "psd/layer_view.h"
#include "psd/psd_file.h"

namespace lf::psd {
namespace {

namespace fs = std::filesystem;

const char* kPython = "/usr/bin/python3";

std::string data_dir() {
    const char* env = std::getenv("LF_TEST_DATA");
    return std::string(env ? env : LF_TEST_DATA) + "/psd";
}

bool run(const std::string& cmd, std::string* out = nullptr) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((cmd + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return false;
    std::string text;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) text.append(buf, n);
    const int status = pclose(pipe.release());
    if (out) *out = std::move(text);
    return status == 0;
}

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string hex(ByteView b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(2 * b.size());
    for (std::uint8_t x : b) {
        s.push_back(digits[x >> 4]);
        s.push_back(digits[x & 15]);
    }
    return s;
}

// The peer files, made once per test program: ImageMagick's, psd-tools' re-saves
// of them and psd-tools' restyled copies (hidden layer, blend modes, every compression).
class PeerFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(fs::temp_directory_path() / ("lf_psd_peer_" + std::to_string(::getpid())));
        fs::create_directories(*dir_);
        have_im_ = run("sh " + data_dir() + "/make_peer_files.sh " + dir_->string());
        have_psd_tools_ = run(std::string(kPython) + " -c 'import psd_tools'");
        if (!have_im_ || !have_psd_tools_) return;
        for (const auto& e : fs::directory_iterator(*dir_)) {
            const std::string name = e.path().filename().string();
            run(script() + " resave " + e.path().string() + " " + (*dir_ / ("resaved_" + name)).string());
            run(script() + " restyle " + e.path().string() + " " + (*dir_ / ("restyled_" + name)).string());
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(*dir_, ec);
        delete dir_;
    }
    void SetUp() override {
        if (!have_im_) GTEST_SKIP() << "ImageMagick is not installed";
        if (!have_psd_tools_) GTEST_SKIP() << "psd-tools is not installed";
    }
    static std::string script() { return std::string(kPython) + " " + data_dir() + "/psd_tools_peer.py"; }
    static std::vector<fs::path> files(const std::string& prefix) {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(*dir_)) {
            const std::string name = e.path().filename().string();
            const bool derived = name.starts_with("resaved_") || name.starts_with("restyled_") || name.starts_with("ours_");
            if (prefix.empty() ? !derived : name.starts_with(prefix)) out.push_back(e.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static nlohmann::json probe(const fs::path& p) {
        std::string out;
        EXPECT_TRUE(run(script() + " probe " + p.string(), &out)) << p;
        return nlohmann::json::parse(out, nullptr, false);
    }
    static fs::path* dir_;
    static bool have_im_;
    static bool have_psd_tools_;
};

fs::path* PeerFiles::dir_ = nullptr;
bool PeerFiles::have_im_ = false;
bool PeerFiles::have_psd_tools_ = false;

void expect_byte_exact(const fs::path& p) {
    const Bytes bytes = read_file(p);
    auto file = PsdFile::parse(bytes);
    ASSERT_TRUE(file) << p << ": " << file.error().message();
    auto again = file->write();
    ASSERT_TRUE(again) << p;
    EXPECT_TRUE(*again == bytes) << p << " differs after a round trip";
}

void expect_same_as_peer(const PsdFile& file, const nlohmann::json& peer, const fs::path& p) {
    ASSERT_TRUE(peer.is_object()) << p;
    EXPECT_EQ(peer["channels"], file.channels) << p;
    EXPECT_EQ(peer["depth"], file.depth) << p;
    const auto& layers = peer["layers"];
    ASSERT_TRUE(file.layer_info) << p;
    ASSERT_EQ(layers.size(), file.layer_info->layers.size()) << p;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const LayerRecord& rec = file.layer_info->layers[i];
        const auto& l = layers[i];
        EXPECT_EQ(l["name"].get<std::string>(), layer_name(rec)) << p << " layer " << i;
        EXPECT_EQ(l["rect"], (std::vector<int>{rec.rect.top, rec.rect.left, rec.rect.bottom, rec.rect.right})) << p;
        const FourCC key = rec.blend_mode.interpreted().key();
        EXPECT_EQ(l["blend"].get<std::string>(), std::string(key.begin(), key.end())) << p << " layer " << i;
        EXPECT_EQ(l["opacity"], rec.opacity) << p;
        EXPECT_EQ(l["clipping"], rec.clipping) << p;
        EXPECT_EQ(l["visible"].get<bool>(), (rec.flags & 2) == 0) << p << " layer " << i;
        for (const auto& ch : l["channels"]) {
            const auto id = ch["id"].get<std::int16_t>();
            auto plane = channel_plane(rec, id, file.depth, file.psb);
            ASSERT_TRUE(plane) << p << " layer " << i << " channel " << id << ": " << plane.error().message();
            const auto* c = &rec.channels[0];
            for (const auto& x : rec.channels)
                if (x.id == id) c = &x;
            EXPECT_EQ(ch["compression"].get<int>(), c->compression ? c->compression->code : -1);
            EXPECT_EQ(ch["data"].get<std::string>(), hex(*plane)) << p << " layer " << i << " channel " << id;
        }
    }
}

TEST_F(PeerFiles, ImageMagickFilesRoundTripByteForByte) {
    const auto list = files("");
    ASSERT_GE(list.size(), 10u);
    for (const auto& p : list) expect_byte_exact(p);
}

TEST_F(PeerFiles, ImageMagickFileCutAtEveryLengthFails) {
    const Bytes bytes = read_file(*dir_ / "rgb8.psd");
    ASSERT_FALSE(bytes.empty());
    for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(PsdFile::parse(ByteView(bytes).first(n))) << n;
}

TEST_F(PeerFiles, PsdToolsResavesRoundTripByteForByte) {
    const auto resaved = files("resaved_");
    const auto restyled = files("restyled_");
    ASSERT_EQ(resaved.size(), files("").size());
    ASSERT_EQ(restyled.size(), files("").size());
    for (const auto& p : resaved) expect_byte_exact(p);
    for (const auto& p : restyled) expect_byte_exact(p);
}

TEST_F(PeerFiles, LayersAndChannelsAgreeWithPsdTools) {
    std::set<int> compressions;
    for (const std::string prefix : {"", "resaved_", "restyled_"}) {
        for (const auto& p : files(prefix)) {
            auto file = PsdFile::parse(read_file(p));
            ASSERT_TRUE(file) << p;
            const auto peer = probe(p);
            expect_same_as_peer(*file, peer, p);
            for (const auto& l : peer["layers"])
                for (const auto& c : l["channels"]) compressions.insert(c["compression"].get<int>());
        }
    }
    EXPECT_EQ(compressions, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(PeerFiles, MergedImageMatchesImageMagick) {
    for (const auto& p : files("")) {
        auto file = PsdFile::parse(read_file(p));
        ASSERT_TRUE(file) << p;
        auto rgba = composite_rgba8(*file);
        ASSERT_TRUE(rgba) << p << ": " << rgba.error().message();
        const fs::path out = p.string() + ".rgba";
        ASSERT_TRUE(run("/usr/bin/convert-im6.q16 '" + p.string() + "[0]' -depth 8 rgba:" + out.string())) << p;
        const Bytes peer = read_file(out);
        ASSERT_EQ(peer.size(), rgba->pixels.size()) << p;
        int worst = 0;
        for (std::size_t i = 0; i < peer.size(); ++i) worst = std::max(worst, std::abs(int(peer[i]) - int(rgba->pixels[i])));
        // 8-bit RGB and grey are copied; 16-bit scaling and CMYK products may round one step apart.
        EXPECT_LE(worst, (file->depth == 8 && file->color_mode.kind != PsdColorMode::Kind::Cmyk) ? 0 : 1) << p;
        fs::remove(out);
    }
}

Descriptor every_kind_descriptor() {
    const DescClass cls{string_to_utf16_nul("Layer"), DescKey::from_str("Lyr ")};
    Descriptor inner = Descriptor{}.push("Rd  ", desc::Double{255.0}).push("Grn ", desc::Double{0.5});
    inner.class_id = DescKey::from_str("RGBC");
    return Descriptor{}
        .push("null", desc::Reference{{desc::Property{cls, DescKey::from_str("Nm  ")}, desc::ClassRef{cls},
                                       desc::EnumRef{cls, DescKey::from_str("Ordn"), DescKey::from_str("Trgt")},
                                       desc::Offset{cls, 7}, desc::Identifier{42}, desc::Index{3},
                                       desc::Name{cls, string_to_utf16("Layer 1")}}})
        .push("Clr ", desc::Object{inner})
        .push("glob", desc::GlobalObject{inner})
        .push("list", desc::List{{desc::Integer{1}, desc::Text{string_to_utf16("x")}}})
        .push("doub", desc::Double{2.5})
        .push("Opct", desc::UnitFloat{fourcc("#Prc"), 50.0})
        .push("Pts ", desc::UnitFloats{fourcc("#Pxl"), {1.5, 2.5}})
        .push("Nm  ", desc::Text{string_to_utf16_nul("Ébène")})
        .push("Md  ", desc::Enum{DescKey::from_str("BlnM"), DescKey::str("linearBurn")})
        .push("long", desc::Integer{-5})
        .push("comp", desc::LargeInteger{-(1ll << 40)})
        .push("bool", desc::Boolean{true})
        .push("type", desc::Class{cls})
        .push("GlbC", desc::GlobalClass{cls})
        .push("alis", desc::Alias{{1, 2, 3}})
        .push("Pth ", desc::Path{{4, 5}})
        .push("tdta", desc::RawData{{6}})
        .push("ObAr", desc::ObjectArray{2, inner});
}

// A file built here with every compression, PSB lengths, a descriptor of every
// value kind, resources and a group: it parses back equal and psd-tools opens it.
TEST_F(PeerFiles, OurFilesOpenInPsdTools) {
    for (bool psb : {false, true}) {
        for (std::uint16_t depth : {8, 16}) {
            PsdFile f;
            f.psb = psb;
            f.width = 16;
            f.height = 9;
            f.channels = 3;
            f.depth = depth;
            f.color_mode = PsdColorMode::of(PsdColorMode::Kind::Rgb);
            f.image_resources.push_back({fourcc("8BIM"), 1005, {}, {0, 72, 0, 0, 0, 1, 0, 1, 0, 72, 0, 0, 0, 1, 0, 1}});
            const PlaneLayout whole{3, 16, 9, depth, psb};
            Bytes plain(*decoded_plane_size(whole));
            for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
            f.image_data = {Compression::of(Compression::Kind::Rle),
                            *compress_channel_data(Compression::of(Compression::Kind::Rle), plain, whole)};
            LayerInfo info;
            const Compression kinds[] = {Compression::of(Compression::Kind::Raw), Compression::of(Compression::Kind::Rle),
                                         Compression::of(Compression::Kind::Zip),
                                         Compression::of(Compression::Kind::ZipPrediction)};
            for (int i = 0; i < 4; ++i) {
                LayerRecord rec;
                rec.rect = {i, i, 9, 16 - i};
                const PlaneLayout one{1, std::uint64_t(16 - 2 * i), std::uint64_t(9 - i), depth, psb};
                for (std::int16_t id : {-1, 0, 1, 2}) {
                    Bytes px(*decoded_plane_size(one));
                    for (std::size_t k = 0; k < px.size(); ++k) px[k] = static_cast<std::uint8_t>(k * (id + 3));
                    rec.channels.push_back({id, kinds[i], *compress_channel_data(kinds[i], px, one)});
                }
                rec.blend_mode = PsdBlendMode::of(static_cast<PsdBlendMode::Kind>(1 + i));
                rec.opacity = static_cast<std::uint8_t>(255 - 30 * i);
                rec.flags = i == 1 ? 2 : 0;
                rec.blending_ranges = default_blending_ranges(3);
                const std::string name = "Layer " + std::to_string(i);
                rec.name.assign(name.begin(), name.end());
                rec.blocks.push_back(unicode_name_block(name));
                info.layers.push_back(std::move(rec));
            }
            info.layers.front().blocks.push_back(section_divider_block(SectionDivider::Kind::BoundingDivider));
            info.layers.front().channels.clear();
            info.layers.front().rect = {};
            info.layers.back().blocks.push_back(section_divider_block(SectionDivider::Kind::OpenFolder, 0,
                                                                      PsdBlendMode::of(PsdBlendMode::Kind::PassThrough)));
            info.layers.back().channels.clear();
            info.layers.back().rect = {};
            // A descriptor of every value kind in a block psd-tools parses as a descriptor,
            // and filter effects data in a block it parses as such.
            Descriptor d = every_kind_descriptor();
            info.layers[1].blocks.push_back({fourcc("8BIM"), fourcc("CgEd"), write_versioned_descriptor({16, d}), std::nullopt});
            f.layer_info = info;
            FilterEffects fx;
            FilterEffectsItem item;
            item.identifier = "9f2c0c5e-0000-4000-8000-000000000000";
            item.version = 1;
            item.rect = {0, 0, 4, 5};
            item.depth = 8;
            item.max_channels = 3;
            item.channels.resize(5);
            const PlaneLayout fx_plane{1, 5, 4, 8, true};
            item.channels[0] = FilterEffectsPlane{Compression::of(Compression::Kind::Rle),
                                                  *compress_channel_data(Compression::of(Compression::Kind::Rle), Bytes(20, 3), fx_plane)};
            item.channels[1] = FilterEffectsPlane{Compression::of(Compression::Kind::Raw), Bytes(20, 4)};
            item.extra = FilterEffectsExtra{{0, 0, 4, 5}, {Compression::of(Compression::Kind::Zip), zlib_compress(Bytes(20, 5))}};
            fx.items = {item, item};
            f.tagged_blocks.push_back({fourcc("8BIM"), fourcc("FXid"), write_filter_effects(fx), std::nullopt});
            f.global_mask = Bytes{};

            auto bytes = f.write();
            ASSERT_TRUE(bytes) << bytes.error().message();
            auto back = PsdFile::parse(*bytes);
            ASSERT_TRUE(back) << back.error().message();
            EXPECT_EQ(*back, f);
            const fs::path p = *dir_ / ("ours_" + std::to_string(psb) + "_" + std::to_string(depth) + (psb ? ".psb" : ".psd"));
            write_file(p, *bytes);
            EXPECT_TRUE(run(script() + " open " + p.string())) << p;
            const auto peer = probe(p);
            expect_same_as_peer(*back, peer, p);
            EXPECT_EQ(peer["global_blocks"]["FXid"], 2) << p;
            EXPECT_EQ(peer["layers"][1]["blocks"]["CgEd"], d.items.size()) << p;
        }
    }
}

}  // namespace
}  // namespace lf::psd
