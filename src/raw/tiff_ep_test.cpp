#include <gtest/gtest.h>

#include "raw/decode_raw.h"
#include "raw/dng_fixture_for_tests.h"
#include "raw/maker_decoders.h"

namespace lf::raw {
namespace {

using testing::Tag;
using testing::TiffWriter;

// A TIFF/EP raw: IFD0 with make and orientation, a CFA SubIFD with 12-bit
// packed samples, and the maker's tags.
std::vector<std::byte> make_tiff_ep(const std::string& make, const std::vector<std::uint16_t>& samples,
                                    std::function<void(TiffWriter&, std::vector<Tag>&, std::vector<Tag>&)> extra) {
    TiffWriter w;
    const auto packed = testing::pack_bits(samples, 12, 16);
    const auto off = w.add_data(packed);
    std::vector<Tag> cfa{w.longs(256, {16}), w.longs(257, {8}), w.shorts(258, {12}), w.shorts(259, {1}),
                         w.shorts(262, {32803}), w.longs(273, {off}), w.longs(279, {static_cast<std::uint32_t>(packed.size())}),
                         w.shorts(33421, {2, 2}), w.bytes(33422, {1, 2, 0, 1})};
    std::vector<Tag> ifd0{w.ascii(271, make), w.ascii(272, "Model"), w.shorts(274, {8})};
    extra(w, cfa, ifd0);
    const auto sub = w.add_ifd(cfa);
    ifd0.push_back(w.longs(330, {sub}));
    return w.finish(w.add_ifd(ifd0));
}

std::vector<std::uint16_t> samples() {
    std::vector<std::uint16_t> s(128);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>(600 + i * 23);
    return s;
}

TEST(TiffEp, NikonMakerNoteAndSonyTags) {
    auto nef = make_tiff_ep("NIKON CORPORATION", samples(), [](TiffWriter& w, auto&, auto& ifd0) {
        // "Nikon\0" + 4 bytes, then an inner big-endian TIFF whose IFD holds 0x000C and 0x003D.
        TiffWriter inner(false);
        const auto ifd = inner.add_ifd({inner.rationals(0x000C, {2.0, 1.5}), inner.shorts(0x003D, {100, 101, 102, 103})});
        const auto body = inner.finish(ifd);
        std::vector<std::uint8_t> note{'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};
        for (auto b : body) note.push_back(static_cast<std::uint8_t>(b));
        ifd0.push_back(Tag{37500, 7, static_cast<std::uint32_t>(note.size()), note});
        (void)w;
    });
    EXPECT_EQ(detect_raw_format(nef), static_cast<std::uint8_t>(RawFormat::Nef));
    auto img = decode_raw(nef, codecs::DecodeLimits{});
    ASSERT_TRUE(img) << img.error().message();
    EXPECT_EQ(img->samples, samples());
    EXPECT_EQ(img->format, RawFormat::Nef);
    EXPECT_EQ(img->orientation, 8);
    EXPECT_EQ(img->as_shot_multipliers, (std::array<double, 3>{2.0, 1.0, 1.5}));
    // Pattern GBRG: positions (0,0) G, (1,0) B, (0,1) R, (1,1) G.
    EXPECT_EQ(img->black.values, (std::vector<float>{101, 103, 100, 102}));
    EXPECT_TRUE(img->notes.empty());

    auto arw = make_tiff_ep("SONY", samples(), [](TiffWriter& w, auto& cfa, auto&) {
        cfa.push_back(w.shorts(0x7313, {2048, 1024, 1024, 1536}));
        cfa.push_back(w.srationals(50719, {-3, 2}));
        cfa.push_back(w.rationals(50720, {10, 4}));
    });
    img = decode_raw(arw, codecs::DecodeLimits{});
    ASSERT_TRUE(img) << img.error().message();
    EXPECT_EQ(img->as_shot_multipliers, (std::array<double, 3>{2.0, 1.0, 1.5}));
    EXPECT_EQ(img->crop, (Rect{0, 2, 10, 4}));
    EXPECT_EQ(img->notes, std::vector<std::string>{"ARW: black level not recorded in a documented tag; assumed 0"});
}

TEST(TiffEp, Refusals) {
    auto no_pattern = make_tiff_ep("PENTAX", samples(), [](TiffWriter& w, auto& cfa, auto&) {
        cfa.insert(cfa.begin(), w.shorts(33421, {1, 1}));  // dims without matching codes, no EXIF pattern
    });
    EXPECT_EQ(decode_raw(no_pattern, codecs::DecodeLimits{}).error().message(),
              "unsupported camera raw: PEF: CFA pattern not recorded");
    auto compressed = make_tiff_ep("NIKON", samples(), [](TiffWriter& w, auto& cfa, auto&) {
        cfa.insert(cfa.begin(), w.shorts(259, {34713}));
    });
    EXPECT_EQ(decode_raw(compressed, codecs::DecodeLimits{}).error().message(), "unsupported camera raw: Nikon compressed NEF");
    // Truncations never crash.
    for (std::size_t n = 0; n < compressed.size(); ++n) (void)decode_raw(std::span(compressed).first(n), codecs::DecodeLimits{});
}

}  // namespace
}  // namespace lf::raw
