#include "psd/bytes.h"

#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "core/utf8.h"

namespace lf::psd {

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when invalid.
std::size_t utf8_sequence(ByteView s, std::size_t i, char32_t& cp) {
    const std::uint8_t b = s[i];
    std::size_t len = 0;
    char32_t min = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string fourcc_text(const FourCC& code) {
    std::string out;
    ByteView s(code);
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = utf8_sequence(s, i, cp);
        if (n == 0) {
            append_utf8(out, 0xFFFD);
            ++i;
        } else {
            append_utf8(out, cp);
            i += n;
        }
    }
    return out;
}

PsdError PsdReader::end_error(std::uint64_t n) const { return PsdError::unexpected_end(pos_, pos_ + n - data_.size()); }

PsdResult<std::uint64_t> PsdReader::read_uint(unsigned n) {
    if (remaining() < n) return std::unexpected(end_error(n));
    std::uint64_t v = 0;
    const std::uint8_t* p = data_.data() + pos_;
    if (little_endian_) {
        for (unsigned i = n; i-- > 0;) v = (v << 8) | p[i];
    } else {
        for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    }
    pos_ += n;
    return v;
}

PsdResult<std::uint8_t> PsdReader::read_u8() {
    if (remaining() < 1) return std::unexpected(end_error(1));
    return data_[pos_++];
}
PsdResult<std::uint16_t> PsdReader::read_u16() {
    LF_PSD_LET(std::uint64_t v, read_uint(2));
    return static_cast<std::uint16_t>(v);
}
PsdResult<std::int16_t> PsdReader::read_i16() {
    LF_PSD_LET(std::uint64_t v, read_uint(2));
    return static_cast<std::int16_t>(v);
}
PsdResult<std::uint32_t> PsdReader::read_u32() {
    LF_PSD_LET(std::uint64_t v, read_uint(4));
    return static_cast<std::uint32_t>(v);
}
PsdResult<std::int32_t> PsdReader::read_i32() {
    LF_PSD_LET(std::uint64_t v, read_uint(4));
    return static_cast<std::int32_t>(v);
}
PsdResult<std::uint64_t> PsdReader::read_u64() { return read_uint(8); }
PsdResult<std::int64_t> PsdReader::read_i64() {
    LF_PSD_LET(std::uint64_t v, read_uint(8));
    return static_cast<std::int64_t>(v);
}
PsdResult<double> PsdReader::read_f64() {
    LF_PSD_LET(std::uint64_t v, read_uint(8));
    return std::bit_cast<double>(v);
}
PsdResult<FourCC> PsdReader::read_code() {
    if (remaining() < 4) return std::unexpected(end_error(4));
    FourCC c;
    std::memcpy(c.data(), data_.data() + pos_, 4);
    pos_ += 4;
    return c;
}
PsdResult<void> PsdReader::skip_byte() {
    if (remaining() < 1) return std::unexpected(end_error(1));
    ++pos_;
    return {};
}
PsdResult<std::uint64_t> PsdReader::read_length(bool psb) { return psb ? read_uint(8) : read_uint(4); }

PsdResult<ByteView> PsdReader::take(std::uint64_t n) {
    if (remaining() < n) return std::unexpected(end_error(n));
    ByteView v = data_.subspan(pos_, n);
    pos_ += n;
    return v;
}

PsdResult<PsdReader> PsdReader::sub_reader(std::uint64_t n) {
    LF_PSD_LET(ByteView v, take(n));
    return PsdReader(v, little_endian_);
}

PsdResult<Rect> PsdReader::read_rect() {
    Rect r;
    LF_PSD_LET(r.top, read_i32());
    LF_PSD_LET(r.left, read_i32());
    LF_PSD_LET(r.bottom, read_i32());
    LF_PSD_LET(r.right, read_i32());
    return r;
}

PsdResult<Bytes> PsdReader::read_pascal_string(std::uint64_t alignment) {
    LF_PSD_LET(std::uint8_t len, read_u8());
    LF_PSD_LET(ByteView text, take(len));
    if (alignment > 1) {
        const std::uint64_t pad = (alignment - (1u + len) % alignment) % alignment;
        LF_PSD_TRY(take(pad));
    }
    return Bytes(text.begin(), text.end());
}

PsdResult<std::vector<std::uint16_t>> PsdReader::read_unicode_units() {
    LF_PSD_LET(std::uint32_t count, read_u32());
    const std::uint64_t bytes = 2ull * count;
    if (remaining() < bytes) return std::unexpected(end_error(bytes));
    std::vector<std::uint16_t> units(count);
    for (auto& u : units) u = static_cast<std::uint16_t>(*read_uint(2));
    return units;
}

void write_u8(Bytes& out, std::uint8_t v) { out.push_back(v); }
void write_u16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void write_i16(Bytes& out, std::int16_t v) { write_u16(out, static_cast<std::uint16_t>(v)); }
void write_u32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
void write_i32(Bytes& out, std::int32_t v) { write_u32(out, static_cast<std::uint32_t>(v)); }
void write_u64(Bytes& out, std::uint64_t v) {
    for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
void write_i64(Bytes& out, std::int64_t v) { write_u64(out, static_cast<std::uint64_t>(v)); }
void write_f64(Bytes& out, double v) { write_u64(out, std::bit_cast<std::uint64_t>(v)); }
void write_code(Bytes& out, const FourCC& code) { out.insert(out.end(), code.begin(), code.end()); }
void write_bytes(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void write_rect(Bytes& out, const Rect& r) {
    write_i32(out, r.top);
    write_i32(out, r.left);
    write_i32(out, r.bottom);
    write_i32(out, r.right);
}

void write_pascal_string(Bytes& out, ByteView text, std::uint64_t alignment) {
    const std::size_t len = text.size() < 255 ? text.size() : 255;
    out.push_back(static_cast<std::uint8_t>(len));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(len));
    if (alignment > 1) out.resize(out.size() + (alignment - (len + 1) % alignment) % alignment, 0);
}

void write_unicode_units(Bytes& out, std::span<const std::uint16_t> units) {
    write_u32(out, static_cast<std::uint32_t>(units.size()));
    for (std::uint16_t u : units) write_u16(out, u);
}

void write_unicode_string(Bytes& out, std::string_view utf8) { write_unicode_units(out, string_to_utf16(utf8)); }

PsdResult<void> write_length(Bytes& out, std::uint64_t value, bool psb) {
    if (psb) {
        write_u64(out, value);
        return {};
    }
    if (value > 0xFFFFFFFFull) return std::unexpected(PsdError::limit(TOO_LARGE_FOR_PSD));
    write_u32(out, static_cast<std::uint32_t>(value));
    return {};
}

std::size_t begin_length(Bytes& out, bool wide) {
    const std::size_t at = out.size();
    out.resize(at + (wide ? 8 : 4), 0);
    return at;
}

PsdResult<void> end_length(Bytes& out, std::size_t at, bool wide, const char* too_large) {
    const std::size_t width = wide ? 8 : 4;
    const std::uint64_t value = out.size() - at - width;
    if (!wide && value > 0xFFFFFFFFull) return std::unexpected(PsdError::limit(too_large));
    for (std::size_t i = 0; i < width; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    return {};
}

std::string unicode_string_to_string(std::span<const std::uint16_t> units) {
    std::size_t n = units.size();
    while (n > 0 && units[n - 1] == 0) --n;
    return utf16_to_utf8(units.first(n));
}

std::vector<std::uint16_t> string_to_utf16(std::string_view utf8) {
    std::vector<std::uint16_t> out;
    ByteView s(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t n = utf8_sequence(s, i, cp);
        if (n == 0) {
            cp = 0xFFFD;
            n = 1;
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return out;
}

std::vector<std::uint16_t> string_to_utf16_nul(std::string_view utf8) {
    auto units = string_to_utf16(utf8);
    units.push_back(0);
    return units;
}

std::string latin1_to_utf8(ByteView bytes) {
    std::string out;
    for (std::uint8_t b : bytes) append_utf8(out, b);
    return out;
}

bool is_valid_utf8(ByteView bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t n = utf8_sequence(bytes, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

PsdResult<RectSize> rect_size(const Rect& r) {
    const std::int64_t w = std::int64_t(r.right) - r.left;
    const std::int64_t h = std::int64_t(r.bottom) - r.top;
    if (w < 0 || h < 0) return std::unexpected(PsdError::invalid("rectangle has negative size"));
    if (w > MAX_DIMENSION || h > MAX_DIMENSION) return std::unexpected(PsdError::limit("layer dimensions exceed 300000"));
    return RectSize{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)};
}

std::vector<float> samples_to_unit_floats(ByteView bytes, std::uint16_t depth) {
    std::vector<float> out;
    if (depth == 16) {
        out.reserve(bytes.size() / 2);
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<float>((bytes[i] << 8) | bytes[i + 1]) / 65535.0f);
    } else {
        out.reserve(bytes.size());
        for (std::uint8_t b : bytes) out.push_back(static_cast<float>(b) / 255.0f);
    }
    return out;
}

PsdColorMode PsdColorMode::from_code(std::uint16_t code) {
    using K = Kind;
    K k = K::Unknown;
    switch (code) {
        case 0: k = K::Bitmap; break;
        case 1: k = K::Grayscale; break;
        case 2: k = K::Indexed; break;
        case 3: k = K::Rgb; break;
        case 4: k = K::Cmyk; break;
        case 7: k = K::Multichannel; break;
        case 8: k = K::Duotone; break;
        case 9: k = K::Lab; break;
        default: break;
    }
    return {k, code};
}

PsdColorMode PsdColorMode::of(Kind kind) {
    static constexpr std::uint16_t codes[] = {0, 1, 2, 3, 4, 7, 8, 9};
    if (kind == Kind::Unknown) return {kind, 5};
    return {kind, codes[static_cast<int>(kind)]};
}

std::string PsdColorMode::debug_name() const {
    static constexpr const char* names[] = {"Bitmap", "Grayscale", "Indexed", "Rgb", "Cmyk", "Multichannel",
                                            "Duotone", "Lab"};
    if (kind == Kind::Unknown) return fmt::format("Unknown({})", code);
    return names[static_cast<int>(kind)];
}

}  // namespace lf::psd
