#pragma once
// Builds small DNG files for tests: a thumbnail IFD0 holding the colour tags
// and a raw SubIFD holding the sensor samples (uncompressed, 8 to 16 bits).

#include <functional>
#include <vector>

#include "raw/lossless_jpeg_writer_for_tests.h"
#include "raw/tiff_writer_for_tests.h"

namespace lf::raw::testing {

struct DngSpec {
    std::uint32_t width = 8, height = 6, bits = 16, samples_per_pixel = 1;
    std::vector<std::uint16_t> samples;  // width * height * spp; empty: a ramp
    std::vector<std::uint8_t> cfa{0, 1, 1, 2};
    bool little_endian = true;
    std::uint32_t rows_per_strip = 0;    // 0: one strip
    std::uint32_t tile_width = 0, tile_height = 0;
    bool lossless_jpeg = false;  // tiles coded as lossless JPEG (one component, predictor 1)
    // Extra tags (may override the defaults by appearing earlier after sorting:
    // the writer keeps the first entry of a tag, so overrides go here).
    std::function<void(const TiffWriter&, std::vector<Tag>&)> raw_tags, ifd0_tags;
};

inline std::vector<std::uint8_t> pack_bits(const std::vector<std::uint16_t>& s, std::uint32_t bits, std::size_t per_row) {
    std::vector<std::uint8_t> out;
    for (std::size_t r = 0; r * per_row < s.size(); ++r) {
        std::uint64_t acc = 0;
        unsigned held = 0;
        for (std::size_t i = 0; i < per_row; ++i) {
            acc = (acc << bits) | (s[r * per_row + i] & ((1u << bits) - 1));
            held += bits;
            while (held >= 8) {
                out.push_back(static_cast<std::uint8_t>(acc >> (held - 8)));
                held -= 8;
            }
        }
        if (held) out.push_back(static_cast<std::uint8_t>(acc << (8 - held)));
    }
    return out;
}

inline std::vector<std::uint16_t> ramp_samples(const DngSpec& s) {
    std::vector<std::uint16_t> v(static_cast<std::size_t>(s.width) * s.height * s.samples_per_pixel);
    const std::uint32_t max = (1u << s.bits) - 1;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint16_t>((i * 37 + 11) % (max + 1));
    return v;
}

inline std::vector<std::byte> make_dng(DngSpec spec) {
    if (spec.samples.empty()) spec.samples = ramp_samples(spec);
    TiffWriter w(spec.little_endian);
    const std::size_t row_len = static_cast<std::size_t>(spec.width) * spec.samples_per_pixel;
    auto encode_rows = [&](const std::vector<std::uint16_t>& s, std::size_t per_row) {
        std::vector<std::uint8_t> b;
        if (spec.bits == 16) {
            for (auto v : s) w.put16(b, v);
        } else if (spec.bits == 8) {
            for (auto v : s) b.push_back(static_cast<std::uint8_t>(v));
        } else {
            b = pack_bits(s, spec.bits, per_row);
        }
        return b;
    };
    std::vector<Tag> raw;
    if (spec.raw_tags) spec.raw_tags(w, raw);
    if (spec.tile_width) {
        const std::uint32_t across = (spec.width + spec.tile_width - 1) / spec.tile_width;
        const std::uint32_t down = (spec.height + spec.tile_height - 1) / spec.tile_height;
        std::vector<std::uint32_t> offs, counts;
        for (std::uint32_t ty = 0; ty < down; ++ty)
            for (std::uint32_t tx = 0; tx < across; ++tx) {
                std::vector<std::uint16_t> tile;
                for (std::uint32_t y = 0; y < spec.tile_height; ++y)
                    for (std::uint32_t x = 0; x < spec.tile_width; ++x)
                        for (std::uint32_t s = 0; s < spec.samples_per_pixel; ++s) {
                            const std::uint32_t gx = tx * spec.tile_width + x, gy = ty * spec.tile_height + y;
                            tile.push_back(gx < spec.width && gy < spec.height
                                               ? spec.samples[(gy * spec.width + gx) * spec.samples_per_pixel + s]
                                               : 0);
                        }
                const auto b = spec.lossless_jpeg
                                   ? encode_lossless_jpeg({spec.tile_width * spec.samples_per_pixel, spec.tile_height, 1,
                                                           spec.bits, 1, 0, 0},
                                                          tile)
                                   : encode_rows(tile, static_cast<std::size_t>(spec.tile_width) * spec.samples_per_pixel);
                offs.push_back(w.add_data(b));
                counts.push_back(static_cast<std::uint32_t>(b.size()));
            }
        raw.push_back(w.longs(322, {spec.tile_width}));
        raw.push_back(w.longs(323, {spec.tile_height}));
        raw.push_back(w.longs(324, offs));
        raw.push_back(w.longs(325, counts));
    } else {
        const std::uint32_t rps = spec.rows_per_strip ? spec.rows_per_strip : spec.height;
        std::vector<std::uint32_t> offs, counts;
        for (std::uint32_t y = 0; y < spec.height; y += rps) {
            const std::uint32_t rows = std::min(rps, spec.height - y);
            std::vector<std::uint16_t> part(spec.samples.begin() + static_cast<std::ptrdiff_t>(y * row_len),
                                            spec.samples.begin() + static_cast<std::ptrdiff_t>((y + rows) * row_len));
            const auto b = encode_rows(part, row_len);
            offs.push_back(w.add_data(b));
            counts.push_back(static_cast<std::uint32_t>(b.size()));
        }
        raw.push_back(w.longs(273, offs));
        raw.push_back(w.longs(279, counts));
        raw.push_back(w.longs(278, {rps}));
    }
    raw.push_back(w.longs(254, {0}));
    raw.push_back(w.longs(256, {spec.width}));
    raw.push_back(w.longs(257, {spec.height}));
    std::vector<std::uint32_t> bits(spec.samples_per_pixel, spec.bits);
    raw.push_back(w.shorts(258, bits));
    raw.push_back(w.shorts(259, {spec.lossless_jpeg ? 7u : 1u}));
    raw.push_back(w.shorts(262, {spec.samples_per_pixel == 1 ? 32803u : 34892u}));
    raw.push_back(w.shorts(277, {spec.samples_per_pixel}));
    if (spec.samples_per_pixel == 1) {
        raw.push_back(w.shorts(33421, {2, 2}));
        raw.push_back(w.bytes(33422, spec.cfa));
    }
    // Keep the first occurrence of each tag, so the caller's tags win.
    std::vector<Tag> unique;
    for (auto& t : raw) {
        bool seen = false;
        for (auto& u : unique) seen = seen || u.tag == t.tag;
        if (!seen) unique.push_back(t);
    }
    const std::uint32_t raw_ifd = w.add_ifd(unique);

    // IFD0: a 1x1 8-bit RGB thumbnail with the camera tags.
    const std::uint8_t thumb[3] = {1, 2, 3};
    const std::uint32_t thumb_off = w.add_data(thumb);
    std::vector<Tag> ifd0;
    if (spec.ifd0_tags) spec.ifd0_tags(w, ifd0);
    ifd0.push_back(w.longs(254, {1}));
    ifd0.push_back(w.longs(256, {1}));
    ifd0.push_back(w.longs(257, {1}));
    ifd0.push_back(w.shorts(258, {8, 8, 8}));
    ifd0.push_back(w.shorts(259, {1}));
    ifd0.push_back(w.shorts(262, {2}));
    ifd0.push_back(w.longs(273, {thumb_off}));
    ifd0.push_back(w.shorts(277, {3}));
    ifd0.push_back(w.longs(279, {3}));
    ifd0.push_back(w.longs(330, {raw_ifd}));
    ifd0.push_back(w.bytes(50706, {1, 4, 0, 0}));
    std::vector<Tag> unique0;
    for (auto& t : ifd0) {
        bool seen = false;
        for (auto& u : unique0) seen = seen || u.tag == t.tag;
        if (!seen) unique0.push_back(t);
    }
    return w.finish(w.add_ifd(unique0));
}

}  // namespace lf::raw::testing
