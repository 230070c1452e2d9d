#pragma once
// Byte-level reading and writing shared by every PSD structure: a bounds-checked
// reader, big-endian writers, Pascal and Unicode strings, rectangles, the colour
// mode field and the codec's shared limits.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "psd/psd_error.h"

namespace lf::psd {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using FourCC = std::array<std::uint8_t, 4>;

// "8BIM" and friends as a four-byte code.
constexpr FourCC fourcc(const char (&s)[5]) {
    return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
            static_cast<std::uint8_t>(s[3])};
}
std::string fourcc_text(const FourCC& code);  // invalid UTF-8 replaced by U+FFFD

inline constexpr std::uint64_t MAX_DECODED_BYTES = 8ull << 30;
inline constexpr std::uint32_t MAX_DIMENSION = 300000;
inline constexpr std::uint64_t MAX_PREALLOCATION = 4096;
inline constexpr const char* TOO_LARGE_FOR_PSD = "section too large for 32-bit length (use PSB)";

struct Rect {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    bool operator==(const Rect&) const = default;
};

class PsdReader {
public:
    explicit PsdReader(ByteView data, bool little_endian = false) : data_(data), little_endian_(little_endian) {}

    std::uint64_t pos() const { return pos_; }
    std::uint64_t size() const { return data_.size(); }
    std::uint64_t remaining() const { return data_.size() - pos_; }
    bool little_endian() const { return little_endian_; }
    ByteView data() const { return data_; }
    // The error a read of n bytes at the current position would fail with.
    PsdError end_error(std::uint64_t n) const;
    // Moves to an absolute position inside the range (clamped to its end).
    void seek(std::uint64_t pos) { pos_ = pos < data_.size() ? pos : data_.size(); }

    PsdResult<std::uint8_t> read_u8();
    PsdResult<std::uint16_t> read_u16();
    PsdResult<std::int16_t> read_i16();
    PsdResult<std::uint32_t> read_u32();
    PsdResult<std::int32_t> read_i32();
    PsdResult<std::uint64_t> read_u64();
    PsdResult<std::int64_t> read_i64();
    PsdResult<double> read_f64();
    PsdResult<FourCC> read_code();
    PsdResult<void> skip_byte();
    PsdResult<std::uint64_t> read_length(bool psb);
    PsdResult<ByteView> take(std::uint64_t n);
    PsdResult<PsdReader> sub_reader(std::uint64_t n);
    PsdResult<Rect> read_rect();
    PsdResult<Bytes> read_pascal_string(std::uint64_t alignment);
    PsdResult<std::vector<std::uint16_t>> read_unicode_units();

private:
    PsdResult<std::uint64_t> read_uint(unsigned n);

    ByteView data_;
    std::uint64_t pos_ = 0;
    bool little_endian_ = false;
};

// Writers: every number big-endian, appended to the output.
void write_u8(Bytes& out, std::uint8_t v);
void write_u16(Bytes& out, std::uint16_t v);
void write_i16(Bytes& out, std::int16_t v);
void write_u32(Bytes& out, std::uint32_t v);
void write_i32(Bytes& out, std::int32_t v);
void write_u64(Bytes& out, std::uint64_t v);
void write_i64(Bytes& out, std::int64_t v);
void write_f64(Bytes& out, double v);
void write_code(Bytes& out, const FourCC& code);
void write_bytes(Bytes& out, ByteView bytes);
void write_rect(Bytes& out, const Rect& r);
void write_pascal_string(Bytes& out, ByteView text, std::uint64_t alignment);
void write_unicode_string(Bytes& out, std::string_view utf8);
void write_unicode_units(Bytes& out, std::span<const std::uint16_t> units);
PsdResult<void> write_length(Bytes& out, std::uint64_t value, bool psb);

// Length placeholders: reserve the field, write the content, then patch in the
// number of bytes written after the field.
std::size_t begin_length(Bytes& out, bool wide);
PsdResult<void> end_length(Bytes& out, std::size_t at, bool wide, const char* too_large = TOO_LARGE_FOR_PSD);

// Text helpers.
std::string unicode_string_to_string(std::span<const std::uint16_t> units);
std::vector<std::uint16_t> string_to_utf16(std::string_view utf8);
std::vector<std::uint16_t> string_to_utf16_nul(std::string_view utf8);
// Latin-1 bytes as UTF-8 text (each byte is the code point with its value).
std::string latin1_to_utf8(ByteView bytes);
bool is_valid_utf8(ByteView bytes);

struct RectSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};
PsdResult<RectSize> rect_size(const Rect& r);

// Initial room for a list whose element count was read from a file.
inline std::uint64_t capped_capacity(std::uint64_t count) { return count < MAX_PREALLOCATION ? count : MAX_PREALLOCATION; }

std::vector<float> samples_to_unit_floats(ByteView bytes, std::uint16_t depth);

struct PsdColorMode {
    enum class Kind { Bitmap, Grayscale, Indexed, Rgb, Cmyk, Multichannel, Duotone, Lab, Unknown };
    Kind kind = Kind::Rgb;
    std::uint16_t code = 3;

    static PsdColorMode from_code(std::uint16_t code);
    static PsdColorMode of(Kind kind);
    std::string debug_name() const;  // "Rgb", "Unknown(5)"
    bool operator==(const PsdColorMode&) const = default;
};

}  // namespace lf::psd
