#pragma once
// The flat raster formats the codecs recognise, with the names used in
// messages, and the two classifiers: by leading bytes and by file name.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lf::codecs {

// Codes are stored in one-byte fields of errors and notes; the two formats
// that can be recognised but not written stay last.
enum class ImageFormat : std::uint8_t {
    Png = 0, Jpeg, Tiff, WebP, Gif, Bmp, Tga, Ico, Pnm, Qoi, OpenExr, Hdr, Avif, Heic
};

inline constexpr int kImageFormatCount = 14;

// "Png", "Jpeg", ... : the enumeration's own names (used in error texts).
std::string_view variant_name(ImageFormat f);
// "PNG", "JPEG", ..., "Netpbm", "Radiance HDR": names shown in notes.
std::string_view display_name(ImageFormat f);

// Classifies a file by its leading bytes (and the TGA footer); none when no
// signature matches. Reads at most 64 leading and 18 trailing bytes.
std::optional<ImageFormat> sniff(std::span<const std::uint8_t> bytes);
// Classifies a bare extension, a file name or a path.
std::optional<ImageFormat> from_extension(std::string_view name);

// Brand tests of an ISO-BMFF "ftyp" box; the caller guarantees 12 bytes.
bool has_avif_brand(std::span<const std::uint8_t> bytes);
bool has_heif_brand(std::span<const std::uint8_t> bytes);

}  // namespace lf::codecs
