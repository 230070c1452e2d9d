#pragma once
// TIFF and BigTIFF: our own directory parsing and checks, libtiff for the
// strips and tiles (one handle per worker over a patched view of the file).

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codecs/decode_limits.h"
#include "codecs/encode_options.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

// Decodes one page (the first full-size image of the main chain by default).
CodecResult<ImageBuf> decode_tiff(std::span<const std::uint8_t> bytes, std::optional<std::size_t> page,
                                  const DecodeLimits& limits);
// The Orientation tag of the page decode_tiff would take; 1 on any problem.
std::uint16_t tiff_orientation(std::span<const std::uint8_t> bytes, std::optional<std::size_t> page);
// The TIFF text tag for each entry named like one of the seven text tags
// (ASCII case ignored) whose value is plain ASCII.
std::vector<std::pair<std::uint16_t, std::string>> tiff_text_tags(
    const std::vector<std::pair<std::string, std::string>>& text);
CodecResult<Bytes> encode_tiff(const ImageBuf& image, ColorModel model, SampleFormat sample,
                               const EncodeOptions& options);

}  // namespace lf::codecs
