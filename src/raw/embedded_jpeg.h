#pragma once
// Finds the largest JPEG preview stored in a camera raw file, without decoding
// any image data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace lf::raw {

struct EmbeddedJpeg {
    std::span<const std::byte> data;  // a slice of the file
    std::uint32_t width = 0, height = 0;
};

// Width and height of the first baseline, extended or progressive frame header
// reached before any scan; none for anything else.
std::optional<std::pair<std::uint32_t, std::uint32_t>> jpeg_sof_dimensions(std::span<const std::byte> b);

std::optional<EmbeddedJpeg> find_embedded_jpeg(std::span<const std::byte> file);

}  // namespace lf::raw
