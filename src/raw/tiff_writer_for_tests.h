#pragma once
// A small TIFF writer for the raw engine's tests: writes IFDs bottom-up (a
// sub-IFD before the IFD pointing at it) in either byte order, with any tags.

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lf::raw::testing {

struct Tag {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> bytes;  // values in file byte order
    std::int64_t at = -1;             // >= 0: the values already lie at this offset
};

class TiffWriter {
public:
    explicit TiffWriter(bool little_endian = true) : le_(little_endian) {
        out_ = le_ ? std::vector<std::uint8_t>{'I', 'I', 42, 0, 0, 0, 0, 0}
                   : std::vector<std::uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 0};
    }
    bool little_endian() const { return le_; }

    void put16(std::vector<std::uint8_t>& v, std::uint16_t x) const {
        if (le_) v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8)});
        else v.insert(v.end(), {std::uint8_t(x >> 8), std::uint8_t(x)});
    }
    void put32(std::vector<std::uint8_t>& v, std::uint32_t x) const {
        if (le_) v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(x >> 16), std::uint8_t(x >> 24)});
        else v.insert(v.end(), {std::uint8_t(x >> 24), std::uint8_t(x >> 16), std::uint8_t(x >> 8), std::uint8_t(x)});
    }

    Tag shorts(std::uint16_t tag, std::vector<std::uint32_t> vals) const {
        Tag t{tag, 3, static_cast<std::uint32_t>(vals.size()), {}};
        for (auto v : vals) put16(t.bytes, static_cast<std::uint16_t>(v));
        return t;
    }
    Tag longs(std::uint16_t tag, std::vector<std::uint32_t> vals) const {
        Tag t{tag, 4, static_cast<std::uint32_t>(vals.size()), {}};
        for (auto v : vals) put32(t.bytes, v);
        return t;
    }
    Tag bytes(std::uint16_t tag, std::vector<std::uint8_t> vals) const {
        return Tag{tag, 1, static_cast<std::uint32_t>(vals.size()), vals};
    }
    Tag ascii(std::uint16_t tag, const std::string& s) const {
        Tag t{tag, 2, static_cast<std::uint32_t>(s.size() + 1), {}};
        t.bytes.assign(s.begin(), s.end());
        t.bytes.push_back(0);
        return t;
    }
    // Signed rationals with a denominator of 10000.
    Tag srationals(std::uint16_t tag, std::vector<double> vals) const {
        Tag t{tag, 10, static_cast<std::uint32_t>(vals.size()), {}};
        for (double v : vals) {
            put32(t.bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 10000.0 + (v < 0 ? -0.5 : 0.5))));
            put32(t.bytes, 10000);
        }
        return t;
    }
    Tag rationals(std::uint16_t tag, std::vector<double> vals) const {
        Tag t = srationals(tag, vals);
        t.type = 5;
        return t;
    }
    Tag doubles(std::uint16_t tag, std::vector<double> vals) const {
        Tag t{tag, 12, static_cast<std::uint32_t>(vals.size()), {}};
        for (double v : vals) {
            const auto bits = std::bit_cast<std::uint64_t>(v);
            if (le_) {
                put32(t.bytes, static_cast<std::uint32_t>(bits));
                put32(t.bytes, static_cast<std::uint32_t>(bits >> 32));
            } else {
                put32(t.bytes, static_cast<std::uint32_t>(bits >> 32));
                put32(t.bytes, static_cast<std::uint32_t>(bits));
            }
        }
        return t;
    }

    // Appends raw bytes (word aligned) and returns their offset.
    std::uint32_t add_data(std::span<const std::uint8_t> data) {
        if (out_.size() % 2) out_.push_back(0);
        const auto off = static_cast<std::uint32_t>(out_.size());
        out_.insert(out_.end(), data.begin(), data.end());
        return off;
    }
    // 16-bit samples in the file's byte order.
    std::uint32_t add_samples(std::span<const std::uint16_t> s) {
        std::vector<std::uint8_t> b;
        for (auto v : s) put16(b, v);
        return add_data(b);
    }

    // Writes one IFD (entries sorted by tag) and returns its offset.
    std::uint32_t add_ifd(std::vector<Tag> tags, std::uint32_t next = 0) {
        std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.tag < b.tag; });
        if (out_.size() % 2) out_.push_back(0);
        const auto off = static_cast<std::uint32_t>(out_.size());
        const std::size_t extra_start = off + 2 + 12 * tags.size() + 4;
        std::vector<std::uint8_t> ifd, extra;
        put16(ifd, static_cast<std::uint16_t>(tags.size()));
        for (const Tag& t : tags) {
            put16(ifd, t.tag);
            put16(ifd, t.type);
            put32(ifd, t.count);
            if (t.at >= 0) {
                put32(ifd, static_cast<std::uint32_t>(t.at));
            } else if (t.bytes.size() <= 4) {
                auto b = t.bytes;
                b.resize(4, 0);
                ifd.insert(ifd.end(), b.begin(), b.end());
            } else {
                if (extra.size() % 2) extra.push_back(0);
                put32(ifd, static_cast<std::uint32_t>(extra_start + extra.size()));
                extra.insert(extra.end(), t.bytes.begin(), t.bytes.end());
            }
        }
        put32(ifd, next);
        out_.insert(out_.end(), ifd.begin(), ifd.end());
        out_.insert(out_.end(), extra.begin(), extra.end());
        return off;
    }

    void patch32(std::size_t pos, std::uint32_t v) {
        std::vector<std::uint8_t> b;
        put32(b, v);
        std::copy(b.begin(), b.end(), out_.begin() + static_cast<std::ptrdiff_t>(pos));
    }

    std::vector<std::byte> finish(std::uint32_t first_ifd) {
        std::vector<std::uint8_t> h;
        put32(h, first_ifd);
        std::copy(h.begin(), h.end(), out_.begin() + 4);
        std::vector<std::byte> r(out_.size());
        std::memcpy(r.data(), out_.data(), out_.size());
        return r;
    }

private:
    bool le_;
    std::vector<std::uint8_t> out_;
};

}  // namespace lf::raw::testing
