#include "codecs/image_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace lf::codecs {

namespace {

struct FormatNames {
    std::string_view variant;
    std::string_view display;
    std::array<std::string_view, 6> extensions;
};

constexpr std::array<FormatNames, kImageFormatCount> kNames{{
    {"Png", "PNG", {"png", "apng"}},
    {"Jpeg", "JPEG", {"jpg", "jpeg", "jpe", "jfif"}},
    {"Tiff", "TIFF", {"tif", "tiff"}},
    {"WebP", "WebP", {"webp"}},
    {"Gif", "GIF", {"gif"}},
    {"Bmp", "BMP", {"bmp", "dib"}},
    {"Tga", "TGA", {"tga", "icb", "vda", "vst"}},
    {"Ico", "ICO", {"ico"}},
    {"Pnm", "Netpbm", {"pnm", "pbm", "pgm", "ppm", "pam", "pfm"}},
    {"Qoi", "QOI", {"qoi"}},
    {"OpenExr", "OpenEXR", {"exr"}},
    {"Hdr", "Radiance HDR", {"hdr"}},
    {"Avif", "AVIF", {"avif"}},
    {"Heic", "HEIF", {"heic", "heif", "hif"}},
}};

bool starts(std::span<const std::uint8_t> b, std::string_view sig, std::size_t at = 0) {
    if (b.size() < at + sig.size()) return false;
    return std::memcmp(b.data() + at, sig.data(), sig.size()) == 0;
}

bool is_pnm_space(std::uint8_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool tga_header_plausible(std::span<const std::uint8_t> b) {
    const std::uint8_t cmap_type = b[1], type = b[2];
    const std::uint16_t cmap_len = le16(&b[5]);
    const std::uint8_t cmap_entry = b[7];
    const std::uint16_t width = le16(&b[12]), height = le16(&b[14]);
    const std::uint8_t depth = b[16], descriptor = b[17];
    const bool mapped = type == 1 || type == 9;
    const bool grey = type == 3 || type == 11;
    const bool truecolour = type == 2 || type == 10;
    if (!mapped && !grey && !truecolour) return false;
    if (cmap_type == 1) {
        if (!mapped || cmap_len == 0) return false;
        if (cmap_entry != 15 && cmap_entry != 16 && cmap_entry != 24 && cmap_entry != 32) return false;
    } else if (cmap_type == 0) {
        if (cmap_len != 0 || cmap_entry != 0 || mapped) return false;
    } else {
        return false;
    }
    if (width == 0 || height == 0) return false;
    if (descriptor >= 0x40) return false;
    if (mapped) return depth == 8;
    if (grey) return depth == 8 || depth == 16;
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

template <std::size_t N>
bool any_brand(std::span<const std::uint8_t> b, const std::array<std::string_view, N>& brands) {
    const std::uint32_t box = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                              (std::uint32_t{b[2]} << 8) | b[3];
    std::size_t end = 12;
    if (box >= 12) {
        end = std::min<std::size_t>({std::size_t{box}, b.size(), std::size_t{64}});
    }
    end &= ~std::size_t{3};
    auto matches = [&](std::size_t at) {
        for (auto brand : brands)
            if (at + 4 <= b.size() && std::memcmp(b.data() + at, brand.data(), 4) == 0) return true;
        return false;
    };
    if (matches(8)) return true;
    for (std::size_t at = 16; at + 4 <= end; at += 4)
        if (matches(at)) return true;
    return false;
}

}  // namespace

std::string_view variant_name(ImageFormat f) {
    const auto i = static_cast<std::size_t>(f);
    return i < kNames.size() ? kNames[i].variant : std::string_view("Unknown");
}

std::string_view display_name(ImageFormat f) {
    const auto i = static_cast<std::size_t>(f);
    return i < kNames.size() ? kNames[i].display : std::string_view("unknown");
}

bool has_avif_brand(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::string_view, 2> kBrands{"avif", "avis"};
    return bytes.size() >= 12 && any_brand(bytes, kBrands);
}

bool has_heif_brand(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::string_view, 8> kBrands{"heic", "heim", "heis", "heix",
                                                             "hevc", "hevx", "mif1", "msf1"};
    return bytes.size() >= 12 && any_brand(bytes, kBrands);
}

std::optional<ImageFormat> sniff(std::span<const std::uint8_t> b) {
    if (b.size() < 3) return std::nullopt;
    using F = ImageFormat;
    if (starts(b, "\x89PNG\r\n\x1a\n")) return F::Png;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return F::Jpeg;
    if (starts(b, std::string_view("II*\0", 4)) || starts(b, std::string_view("MM\0*", 4)) ||
        starts(b, std::string_view("II+\0", 4)) || starts(b, std::string_view("MM\0+", 4)))
        return F::Tiff;
    if (starts(b, "RIFF") && starts(b, "WEBP", 8)) return F::WebP;
    if (starts(b, "GIF87a") || starts(b, "GIF89a")) return F::Gif;
    if (starts(b, "qoif")) return F::Qoi;
    if (starts(b, "\x76\x2f\x31\x01")) return F::OpenExr;
    if (starts(b, "#?RADIANCE")) return F::Hdr;
    if (starts(b, "#?RGBE")) return F::Hdr;
    if (b.size() >= 12 && starts(b, "ftyp", 4)) {
        if (has_avif_brand(b)) return F::Avif;
        if (has_heif_brand(b)) return F::Heic;
    }
    if (b.size() >= 14 && b[0] == 'B' && b[1] == 'M') return F::Bmp;
    if (b.size() >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && le16(&b[4]) != 0)
        return F::Ico;
    if (b[0] == 'P' && ((b[1] >= '1' && b[1] <= '7') || b[1] == 'F' || b[1] == 'f') && is_pnm_space(b[2]))
        return F::Pnm;
    if (b.size() >= 26 &&
        std::memcmp(b.data() + b.size() - 18, "TRUEVISION-XFILE.\0", 18) == 0)
        return F::Tga;
    if (b.size() >= 18 && tga_header_plausible(b)) return F::Tga;
    return std::nullopt;
}

std::optional<ImageFormat> from_extension(std::string_view name) {
    const auto cut = name.find_last_of("./\\");
    std::string ext(cut == std::string_view::npos ? name : name.substr(cut + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext.empty()) return std::nullopt;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        for (auto e : kNames[i].extensions)
            if (!e.empty() && e == ext) return static_cast<ImageFormat>(i);
    return std::nullopt;
}

}  // namespace lf::codecs
