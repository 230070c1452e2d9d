#include "codecs/image_format.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lf::codecs {
namespace {

std::optional<ImageFormat> sniff_text(std::string s) {
    return sniff(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

TEST(ImageFormat, SniffsSignatures) {
    using F = ImageFormat;
    struct Case { std::string bytes; std::optional<F> want; };
    const std::vector<Case> cases{
        {"P6", std::nullopt},
        {"P6\n", F::Pnm},
        {"P6x", std::nullopt},
        {"P8\n", std::nullopt},
        {"Pf ", F::Pnm},
        {"PF\n", F::Pnm},
        {"#?RGBE", F::Hdr},
        {"#?RADIANC", std::nullopt},
        {std::string("\x89PNG\r\n\x1a\n", 8), F::Png},
        {"\xff\xd8\xff", F::Jpeg},
        {std::string("MM\0+", 4), F::Tiff},
        {"RIFF0000WEBP", F::WebP},
        {"RIFF0000WAVEfmt ", std::nullopt},
        {"GIF89a", F::Gif},
        {std::string("\0\0\0\x18" "ftypmif1\0\0\0\0heic", 20), F::Heic},
        {std::string("\0\0\0\x18" "ftypavif\0\0\0\0mif1", 20), F::Avif},
        {std::string("\0\0\1\0\0\0", 6), std::nullopt},
        {std::string("\0\0\1\0\1\0", 6), F::Ico},
    };
    for (const auto& c : cases) EXPECT_EQ(sniff_text(c.bytes), c.want) << c.bytes;
}

TEST(ImageFormat, HeifBrandBeyondByte64IsIgnored) {
    std::string b(80, '\0');
    b[3] = 80;
    b.replace(4, 8, "ftypabcd");
    b.replace(68, 4, "heic");
    EXPECT_EQ(sniff_text(b), std::nullopt);
    b.replace(60, 4, "heic");
    EXPECT_EQ(sniff_text(b), ImageFormat::Heic);
}

TEST(ImageFormat, TgaByFooterOrHeader) {
    std::string footer(40, 'z');
    footer.replace(22, 18, std::string("TRUEVISION-XFILE.\0", 18));
    EXPECT_EQ(sniff_text(footer), ImageFormat::Tga);
    std::string header(18, '\0');
    header[2] = 2;      // true colour
    header[12] = 4;     // width
    header[14] = 4;     // height
    header[16] = 24;
    EXPECT_EQ(sniff_text(header), ImageFormat::Tga);
    header[1] = 2;  // colour-map type 2
    EXPECT_EQ(sniff_text(header), std::nullopt);
}

TEST(ImageFormat, FromExtension) {
    EXPECT_EQ(from_extension("IMAGE.TIFF"), ImageFormat::Tiff);
    EXPECT_EQ(from_extension("photo.jpeg.bak"), std::nullopt);
    EXPECT_EQ(from_extension("hif"), ImageFormat::Heic);
    EXPECT_EQ(from_extension("C:\\scans\\png"), ImageFormat::Png);
    EXPECT_EQ(from_extension(""), std::nullopt);
    EXPECT_EQ(from_extension("name."), std::nullopt);
    EXPECT_EQ(display_name(ImageFormat::Hdr), "Radiance HDR");
    EXPECT_EQ(variant_name(ImageFormat::OpenExr), "OpenExr");
}

}  // namespace
}  // namespace lf::codecs
