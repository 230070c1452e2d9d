#include "core/siphash.h"

#include <bit>
#include <cstring>

namespace lf::core {

namespace {

inline std::uint64_t rotl(std::uint64_t x, int b) { return std::rotl(x, b); }

inline void sipround(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
}

inline std::uint64_t load_le64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1) noexcept
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::compress() noexcept {
    v3_ ^= tail_;
    sipround(v0_, v1_, v2_, v3_);
    v0_ ^= tail_;
    tail_ = 0;
    ntail_ = 0;
}

void SipHasher13::write(const void* data, std::size_t size) noexcept {
    const auto* p = static_cast<const unsigned char*>(data);
    length_ += size;
    std::size_t i = 0;
    // Fill the pending word first.
    while (ntail_ != 0 && i < size) {
        tail_ |= static_cast<std::uint64_t>(p[i++]) << (8 * ntail_);
        if (++ntail_ == 8) compress();
    }
    for (; i + 8 <= size; i += 8) {
        tail_ = load_le64(p + i);
        compress();
    }
    for (; i < size; ++i) {
        tail_ |= static_cast<std::uint64_t>(p[i]) << (8 * ntail_);
        ++ntail_;
    }
}

void SipHasher13::write(std::span<const std::byte> bytes) noexcept { write(bytes.data(), bytes.size()); }

void SipHasher13::write_u16(std::uint16_t v) noexcept {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    write(b, 2);
}

void SipHasher13::write_u32(std::uint32_t v) noexcept {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    write(b, 4);
}

void SipHasher13::write_u64(std::uint64_t v) noexcept {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    write(b, 8);
}

void SipHasher13::write_f32(float v) noexcept { write_u32(std::bit_cast<std::uint32_t>(v)); }
void SipHasher13::write_f64(double v) noexcept { write_u64(std::bit_cast<std::uint64_t>(v)); }

void SipHasher13::write_str(std::string_view s) noexcept {
    write_u64(s.size());
    write(s.data(), s.size());
}

std::uint64_t SipHasher13::finish() const noexcept {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    const std::uint64_t b = ((length_ & 0xff) << 56) | tail_;
    v3 ^= b;
    sipround(v0, v1, v2, v3);
    v0 ^= b;
    v2 ^= 0xff;
    sipround(v0, v1, v2, v3);
    sipround(v0, v1, v2, v3);
    sipround(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t siphash13(std::span<const std::byte> bytes, std::uint64_t k0, std::uint64_t k1) noexcept {
    SipHasher13 h(k0, k1);
    h.write(bytes);
    return h.finish();
}

std::uint64_t siphash13(std::string_view bytes) noexcept {
    SipHasher13 h;
    h.write(bytes.data(), bytes.size());
    return h.finish();
}

}  // namespace lf::core
