#pragma once
// The Netpbm family (PBM, PGM, PPM, PAM, PFM): read and written by our own code.

#include <span>

#include "codecs/decode_limits.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

CodecResult<ImageBuf> decode_pnm(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
CodecResult<Bytes> encode_pnm(const ImageBuf& image, ColorModel model, SampleFormat sample);

// 1..255 → U8, 256..65535 → U16; anything else is malformed.
CodecResult<SampleFormat> pnm_sample_type(std::uint32_t maxval);
// count samples of 1 (maxval ≤ 255) or 2 big-endian bytes each.
CodecResult<std::vector<std::uint32_t>> read_pnm_samples(std::span<const std::uint8_t> data, std::uint64_t count,
                                                        std::uint32_t maxval);
CodecResult<ImageBuf> pnm_samples_to_image(std::uint32_t width, std::uint32_t height, ColorModel model,
                                           std::uint32_t maxval, std::span<const std::uint32_t> samples);

}  // namespace lf::codecs
