#pragma once
// SipHash-1-3 with both keys zero: the 64-bit fingerprint used to key caches
// and to compare data cheaply. Feeding is streaming; the integer writers feed
// little-endian bytes, so the same values always give the same fingerprint.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lf::core {

class SipHasher13 {
public:
    explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0) noexcept;

    void write(std::span<const std::byte> bytes) noexcept;
    void write(const void* data, std::size_t size) noexcept;
    void write_u8(std::uint8_t v) noexcept { write(&v, 1); }
    void write_u16(std::uint16_t v) noexcept;
    void write_u32(std::uint32_t v) noexcept;
    void write_u64(std::uint64_t v) noexcept;
    void write_i32(std::int32_t v) noexcept { write_u32(static_cast<std::uint32_t>(v)); }
    void write_i64(std::int64_t v) noexcept { write_u64(static_cast<std::uint64_t>(v)); }
    void write_f32(float v) noexcept;
    void write_f64(double v) noexcept;
    void write_bool(bool v) noexcept { write_u8(v ? 1 : 0); }
    // A length-prefixed string (the length as u64), so "ab"+"c" differs from "a"+"bc".
    void write_str(std::string_view s) noexcept;

    std::uint64_t finish() const noexcept;

private:
    void compress() noexcept;
    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;   // pending bytes, little-endian
    std::size_t ntail_ = 0;    // number of pending bytes (0..7)
    std::uint64_t length_ = 0; // total bytes written
};

std::uint64_t siphash13(std::span<const std::byte> bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0) noexcept;
std::uint64_t siphash13(std::string_view bytes) noexcept;

}  // namespace lf::core
