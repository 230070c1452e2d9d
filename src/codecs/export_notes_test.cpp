#include "codecs/export_notes.h"

#include <gtest/gtest.h>

namespace lf::codecs {
namespace {

using K = EncodeNote::Kind;
using M = ColorModel;
using S = SampleFormat;
using F = ImageFormat;

ImageBuf blank(std::uint32_t w, std::uint32_t h, M m, S s) {
    return *ImageBuf::from_pixels(w, h, m, s, Bytes(std::uint64_t{w} * h * pixel_bytes(m, s), 0));
}

std::vector<K> kinds(const ImageBuf& img, F f, EncodeOptions o = {}) {
    std::vector<K> out;
    for (const auto& n : export_notes(img, f, o)) out.push_back(n.kind);
    return out;
}

ImageBuf floats(std::vector<float> v, M m) {
    const auto w = static_cast<std::uint32_t>(v.size() / channels(m));
    return *ImageBuf::from_f32_samples(w, 1, m, v);
}

TEST(ExportNotes, Table) {
    EXPECT_EQ(kinds(blank(4, 4, M::Rgb, S::U8), F::Jpeg), (std::vector{K::Lossy}));
    EXPECT_EQ(kinds(blank(70000, 1, M::Gray, S::U8), F::Jpeg), (std::vector{K::TooLarge, K::Lossy}));
    EXPECT_EQ(kinds(floats({0.5f, 0.5f, 0.5f, 1.0f}, M::Rgba), F::Png), (std::vector{K::DepthReduced}));
    EXPECT_EQ(kinds(floats({1.5f, 0.5f, 0.5f, 1.0f}, M::Rgba), F::Png), (std::vector{K::DepthReduced, K::HdrClipped}));
    EXPECT_EQ(kinds(floats({0.5f, 0.5f, 0.5f, 0.5f}, M::Rgba), F::Jpeg),
              (std::vector{K::DepthReduced, K::AlphaDiscarded, K::Lossy}));
    EXPECT_EQ(kinds(blank(2, 2, M::Rgb, S::U16), F::OpenExr), (std::vector<K>{}));
    EXPECT_EQ(kinds(blank(2, 2, M::CmykA, S::U8), F::Gif),
              (std::vector{K::AlphaBinary, K::CmykConverted, K::Palette256}));
    EXPECT_EQ(kinds(blank(20000, 100, M::Rgb, S::U8), F::WebP), (std::vector{K::TooLarge}));
    EXPECT_EQ(kinds(blank(257, 10, M::Rgba, S::U8), F::Ico), (std::vector{K::TooLarge}));
    EXPECT_EQ(kinds(blank(1, 1, M::Rgb, S::U8), F::Heic), (std::vector{K::NotWritable}));
    EXPECT_EQ(kinds(blank(1, 1, M::Rgb, S::U8), F::Gif), (std::vector{K::Palette256}));
}

TEST(ExportNotes, ProfileAndMetadata) {
    auto grey = blank(2, 2, M::Gray, S::U8);
    grey.icc_profile = Bytes{1};
    EXPECT_EQ(kinds(grey, F::Png), (std::vector<K>{}));
    EXPECT_EQ(kinds(grey, F::Gif), (std::vector{K::Palette256, K::IccDropped}));
    EncodeOptions no_icc;
    no_icc.embed_icc_profile = false;
    EXPECT_EQ(kinds(grey, F::Gif, no_icc), (std::vector{K::Palette256}));
    auto cmyk = blank(2, 2, M::Cmyk, S::U8);
    cmyk.icc_profile = Bytes{1};
    EXPECT_EQ(kinds(cmyk, F::Png), (std::vector{K::CmykConverted, K::IccDropped}));
    auto text = blank(2, 2, M::Rgb, S::U8);
    text.metadata.text.push_back({"a", "b"});
    text.metadata.exif = Bytes(70000, 0);
    EXPECT_EQ(kinds(text, F::Jpeg), (std::vector{K::Lossy, K::BlockTooLarge, K::TextDropped}));
    EncodeOptions no_meta;
    no_meta.write_metadata = false;
    EXPECT_EQ(kinds(text, F::Jpeg, no_meta), (std::vector{K::Lossy}));
}

TEST(ExportNotes, TargetLayoutsAndTexts) {
    EXPECT_EQ(encode_target_layout(S::F32, M::Rgba, F::Png), std::pair(S::U16, M::Rgba));
    EXPECT_EQ(encode_target_layout(S::U16, M::CmykA, F::Jpeg), std::pair(S::U8, M::Cmyk));
    EXPECT_EQ(encode_target_layout(S::U8, M::Gray, F::Gif), std::pair(S::U8, M::Rgba));
    EXPECT_EQ(encode_target_layout(S::U8, M::Rgb, F::OpenExr), std::pair(S::F32, M::Rgb));
    EXPECT_EQ(encode_target_layout(S::F16, M::Rgba, F::Pnm), std::pair(S::F32, M::Rgb));
    EXPECT_EQ(encode_target_layout(S::U16, M::GrayA, F::Hdr), std::pair(S::F32, M::Rgb));
    EncodeNote n = EncodeNote::of(K::DepthReduced);
    n.from = S::F16;
    n.to = S::U8;
    EXPECT_EQ(n.message(), "16-bit float will be reduced to 8-bit");
    n = EncodeNote::of(K::CmykConverted);
    n.model = M::Rgb;
    EXPECT_EQ(n.message(), "CMYK will be converted to Rgb (not colour-managed)");
    n = EncodeNote::of(K::NotWritable);
    n.format = F::Avif;
    EXPECT_EQ(n.message(), "AVIF cannot be written in this build");
    n = EncodeNote::of(K::BlockTooLarge);
    n.block = "XMP";
    n.length = 70000;
    EXPECT_EQ(n.message(), "XMP (70000 bytes) is too large for the format; it will be dropped");
}

}  // namespace
}  // namespace lf::codecs
