#pragma once
// Documents, files and peer programs for the interchange tests.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/peer_tools_for_tests.h"
#include "doc/document.h"
#include "io/flat_composite.h"
#include "io/new_document.h"
#include "raster/surface.h"

namespace lf::io::testing {

using codecs::testing::have_tool;
using codecs::testing::read_file;
using codecs::testing::run_peer;
using codecs::testing::write_file;

inline std::filesystem::path temp_dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("lf_io_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A pixel layer of the document's mode and depth with alpha, filled by
// fn(x, y) → channel values (colour, then alpha).
template <class Fn>
doc::Layer pixel_layer(const doc::Document& d, std::string name, Fn&& fn) {
    const color::PixelFormat format{effective_mode(d.mode), d.depth, true};
    raster::Surface surface(format);
    const std::size_t ch = format.channel_count();
    std::vector<float> values(static_cast<std::size_t>(d.size.width) * d.size.height * ch);
    for (std::int32_t y = 0; y < d.size.height; ++y)
        for (std::int32_t x = 0; x < d.size.width; ++x) {
            const std::vector<float> px = fn(x, y);
            for (std::size_t c = 0; c < ch; ++c)
                values[(static_cast<std::size_t>(y) * d.size.width + x) * ch + c] = px[c];
        }
    if (!values.empty()) surface.write_f32(d.canvas_rect(), values);
    doc::RasterContent content;
    content.surface = std::move(surface);
    return new_layer(std::move(name), std::move(content));
}

// A smooth colourful RGB(A) test pattern.
inline std::vector<float> pattern_rgba(std::int32_t x, std::int32_t y, bool with_alpha) {
    return {static_cast<float>((x * 37) % 256) / 255.0f, static_cast<float>((y * 23) % 256) / 255.0f,
            static_cast<float>(((x + y) * 11) % 256) / 255.0f,
            with_alpha ? static_cast<float>((x * 5 + y * 3) % 256) / 255.0f : 1.0f};
}

// ImageMagick decodes the file to 8-bit RGBA.
inline std::vector<std::uint8_t> magick_rgba8(const std::filesystem::path& file) {
    return run_peer("/usr/bin/convert '" + file.string() + "[0]' -depth 8 rgba:-").out;
}

// Pillow decodes the file to 8-bit RGBA.
inline std::vector<std::uint8_t> pillow_rgba8(const std::filesystem::path& file) {
    return run_peer("/usr/bin/python3 -c 'import sys; from PIL import Image; "
                    "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGBA\").tobytes())' '" +
                    file.string() + "'")
        .out;
}

}  // namespace lf::io::testing
