#pragma once
// Test helpers: hand-made ICC byte strings and fixture loading.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cms/profile.h"

namespace lf::cms::testing {

inline std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string fixture(const std::string& name) { return std::string(LF_TEST_DATA) + "/icc/" + name; }

inline std::uint32_t sig4(const char* s) {
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

inline void put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    v[at] = std::uint8_t(x >> 24);
    v[at + 1] = std::uint8_t(x >> 16);
    v[at + 2] = std::uint8_t(x >> 8);
    v[at + 3] = std::uint8_t(x);
}
inline void push32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.resize(v.size() + 4);
    put32(v, v.size() - 4, x);
}
inline void push16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(std::uint8_t(x >> 8));
    v.push_back(std::uint8_t(x));
}
inline void push_sig(std::vector<std::uint8_t>& v, const char (&s)[5]) { push32(v, sig(s)); }
inline void push_s15(std::vector<std::uint8_t>& v, double x) { push32(v, static_cast<std::uint32_t>(to_s15fixed16(x))); }

// A profile byte string built tag by tag; elements are laid out in order,
// each padded to 4 bytes, and the declared size is the total length.
struct IccBuilder {
    std::uint32_t cls = sig("mntr");
    std::uint32_t space = sig("RGB ");
    std::uint32_t pcs = sig("XYZ ");
    std::uint32_t intent = 0;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> tags;

    IccBuilder& tag(const char (&s)[5], std::vector<std::uint8_t> element) {
        tags.emplace_back(sig(s), std::move(element));
        return *this;
    }

    std::vector<std::uint8_t> build() const {
        std::vector<std::uint8_t> out(128, 0);
        out[8] = 2;
        out[9] = 0x40;
        put32(out, 12, cls);
        put32(out, 16, space);
        put32(out, 20, pcs);
        put32(out, 36, sig("acsp"));
        put32(out, 64, intent);
        push32(out, static_cast<std::uint32_t>(tags.size()));
        std::size_t data = 132 + 12 * tags.size();
        std::vector<std::uint8_t> area;
        for (const auto& [s, el] : tags) {
            push32(out, s);
            push32(out, static_cast<std::uint32_t>(data + area.size()));
            push32(out, static_cast<std::uint32_t>(el.size()));
            area.insert(area.end(), el.begin(), el.end());
            while (area.size() % 4) area.push_back(0);
        }
        out.insert(out.end(), area.begin(), area.end());
        put32(out, 0, static_cast<std::uint32_t>(out.size()));
        return out;
    }
};

inline std::vector<std::uint8_t> xyz_element(double x, double y, double z) { return write_xyz_element({x, y, z}); }

inline std::vector<std::uint8_t> curv_element(std::vector<std::uint16_t> samples) {
    std::vector<std::uint8_t> v;
    push_sig(v, "curv");
    push32(v, 0);
    push32(v, static_cast<std::uint32_t>(samples.size()));
    for (auto s : samples) push16(v, s);
    return v;
}

}  // namespace lf::cms::testing
