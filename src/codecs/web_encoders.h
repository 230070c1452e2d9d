#pragma once
// Small writers of the web export: GIF (still and animated) with our own LZW,
// and WBMP.

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/image_buf.h"

namespace lf::codecs {

struct GifFrame {
    Bytes indices;   // width × height
    Bytes palette;   // RGB triples
    bool transparent = false;
    std::uint8_t transparent_index = 0;
    std::uint16_t delay = 0;  // hundredths of a second
};

CodecResult<Bytes> encode_gif(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> indices,
                              std::span<const std::uint8_t> palette, bool transparent,
                              std::uint8_t transparent_index, bool interlaced);
CodecResult<Bytes> encode_animated_gif(std::uint32_t width, std::uint32_t height, const std::vector<GifFrame>& frames,
                                       bool looping);
Bytes gif_lzw_compress(std::span<const std::uint8_t> indices, std::uint8_t min_code_size);
CodecResult<Bytes> encode_wbmp(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels);
void write_wbmp_uint(Bytes& out, std::uint32_t value);

}  // namespace lf::codecs
