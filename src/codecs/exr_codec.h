#pragma once
// OpenEXR: flat parts through the OpenEXR library (from memory), deep parts
// read and composited by our own code; writing through the library.

#include <span>
#include <string_view>
#include <vector>

#include "codecs/decode_limits.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

CodecResult<ImageBuf> decode_exr(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
CodecResult<Bytes> encode_exr(const ImageBuf& image, ColorModel model, SampleFormat sample, std::uint8_t compression);

// The first channel whose name (Latin-1) is exactly the letter after its last '.'.
std::optional<std::size_t> find_exr_channel(const std::vector<std::string>& names, char letter);

}  // namespace lf::codecs
