#include "codecs/web_encoders.h"

#include <algorithm>

namespace lf::codecs {

namespace {

unsigned table_bits(std::size_t entries) {
    unsigned n = 1;
    while ((std::size_t{1} << n) < entries) ++n;
    return n;
}

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_sub_blocks(Bytes& out, const Bytes& data) {
    for (std::size_t p = 0; p < data.size(); p += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - p);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(p), data.begin() + static_cast<std::ptrdiff_t>(p + n));
    }
    out.push_back(0);
}

void put_table(Bytes& out, std::span<const std::uint8_t> palette, unsigned bits) {
    const std::size_t n = std::size_t{1} << bits;
    for (std::size_t i = 0; i < n * 3; ++i) out.push_back(i < palette.size() ? palette[i] : 0);
}

class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void put(unsigned code, unsigned width) {
        acc_ |= static_cast<std::uint64_t>(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            bits_ -= 8;
        }
    }
    void flush() {
        if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_));
        acc_ = 0;
        bits_ = 0;
    }

private:
    Bytes& out_;
    std::uint64_t acc_ = 0;
    unsigned bits_ = 0;
};

}  // namespace

Bytes gif_lzw_compress(std::span<const std::uint8_t> in, std::uint8_t min_code_size) {
    const unsigned size = min_code_size < 3 ? 2u : std::min<unsigned>(min_code_size, 8);
    const unsigned clear = 1u << size, end = clear + 1;
    Bytes out;
    out.reserve(in.size() / 2 + 16);
    BitWriter w(out);
    unsigned width = size + 1, next = clear + 2;
    w.put(clear, width);
    if (in.empty()) {
        w.put(end, width);
        w.flush();
        return out;
    }
    // Dictionary: (prefix << 8 | byte) → code, as a flat table over 4096 × 256.
    std::vector<std::uint16_t> dict(4096 * 256, 0);
    std::vector<std::uint32_t> used;
    used.reserve(4096);
    unsigned prefix = in[0];
    for (std::size_t i = 1; i < in.size(); ++i) {
        const std::uint8_t b = in[i];
        const std::uint32_t key = (prefix << 8) | b;
        if (dict[key]) {
            prefix = dict[key];
            continue;
        }
        w.put(prefix, width);
        if (width < 12 && next >= (1u << width)) ++width;
        if (next < 4096) {
            dict[key] = static_cast<std::uint16_t>(next++);
            used.push_back(key);
        } else {
            w.put(clear, width);
            for (auto k : used) dict[k] = 0;
            used.clear();
            width = size + 1;
            next = clear + 2;
        }
        prefix = b;
    }
    w.put(prefix, width);
    if (width < 12 && next >= (1u << width)) ++width;
    w.put(end, width);
    w.flush();
    return out;
}

CodecResult<Bytes> encode_gif(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> indices,
                              std::span<const std::uint8_t> palette, bool transparent,
                              std::uint8_t transparent_index, bool interlaced) {
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || indices.size() != std::uint64_t{width} * height)
        return std::unexpected(CodecError::invalid("GIF size must be 1..=65535 and match the index data"));
    const std::size_t entries = palette.size() / 3;
    bool ok = entries >= 1 && entries <= 256 && palette.size() % 3 == 0;
    for (std::size_t i = 0; ok && i < indices.size(); ++i) ok = indices[i] < entries;
    if (!ok) return std::unexpected(CodecError::invalid("palette must have 1..=256 entries covering every index"));
    const unsigned n = table_bits(entries);
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, width);
    put16(out, height);
    out.push_back(static_cast<std::uint8_t>(0x80 | ((n - 1) << 4) | (n - 1)));
    out.push_back(transparent ? transparent_index : 0);
    out.push_back(0);
    put_table(out, palette, n);
    if (transparent) out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, transparent_index, 0x00});
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.push_back(interlaced ? 0x40 : 0x00);
    const std::uint8_t m = static_cast<std::uint8_t>(std::max(n, 2u));
    out.push_back(m);
    Bytes reordered;
    std::span<const std::uint8_t> data = indices;
    if (interlaced) {
        reordered.reserve(indices.size());
        static constexpr std::uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::uint64_t y = start[pass]; y < height; y += step[pass])
                reordered.insert(reordered.end(), indices.begin() + static_cast<std::ptrdiff_t>(y * width),
                                 indices.begin() + static_cast<std::ptrdiff_t>((y + 1) * width));
        data = reordered;
    }
    put_sub_blocks(out, gif_lzw_compress(data, m));
    out.push_back(0x3B);
    return out;
}

CodecResult<Bytes> encode_animated_gif(std::uint32_t width, std::uint32_t height, const std::vector<GifFrame>& frames,
                                       bool looping) {
    if (width < 1 || width > 65535 || height < 1 || height > 65535)
        return std::unexpected(CodecError::invalid("GIF size must be 1..=65535"));
    if (frames.empty()) return std::unexpected(CodecError::invalid("an animated GIF needs at least one frame"));
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, width);
    put16(out, height);
    out.insert(out.end(), {0x70, 0, 0});
    if (looping) {
        out.insert(out.end(), {0x21, 0xFF, 0x0B});
        for (char c : std::string_view("NETSCAPE2.0")) out.push_back(static_cast<std::uint8_t>(c));
        out.insert(out.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
    }
    for (const auto& f : frames) {
        const std::size_t entries = f.palette.size() / 3;
        bool ok = entries >= 1 && entries <= 256 && f.palette.size() % 3 == 0 &&
                  f.indices.size() == static_cast<std::uint32_t>(width * height);
        for (std::size_t i = 0; ok && i < f.indices.size(); ++i) ok = f.indices[i] < entries;
        if (!ok)
            return std::unexpected(CodecError::invalid("every frame's palette must have 1..=256 entries covering its indices"));
        const unsigned e = table_bits(entries);
        out.insert(out.end(), {0x21, 0xF9, 0x04, static_cast<std::uint8_t>(0x04 | (f.transparent ? 1 : 0))});
        put16(out, f.delay);
        out.push_back(f.transparent ? f.transparent_index : 0);
        out.push_back(0);
        out.push_back(0x2C);
        put16(out, 0);
        put16(out, 0);
        put16(out, width);
        put16(out, height);
        out.push_back(static_cast<std::uint8_t>(0x80 | (e - 1)));
        put_table(out, f.palette, e);
        const std::uint8_t m = static_cast<std::uint8_t>(std::max(e, 2u));
        out.push_back(m);
        put_sub_blocks(out, gif_lzw_compress(f.indices, m));
    }
    out.push_back(0x3B);
    return out;
}

void write_wbmp_uint(Bytes& out, std::uint32_t v) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(groups[i] | (i ? 0x80 : 0)));
}

CodecResult<Bytes> encode_wbmp(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
    if (width < 1 || height < 1 || pixels.size() != std::uint64_t{width} * height)
        return std::unexpected(CodecError::invalid("WBMP size must match the pixel data"));
    Bytes out{0, 0};
    write_wbmp_uint(out, width);
    write_wbmp_uint(out, height);
    const std::size_t rb = (std::size_t{width} + 7) / 8;
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::size_t at = out.size();
        out.resize(at + rb, 0);
        for (std::uint64_t x = 0; x < width; ++x)
            if (pixels[y * width + x]) out[at + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    return out;
}

}  // namespace lf::codecs
