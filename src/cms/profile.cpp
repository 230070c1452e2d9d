#include "cms/profile.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/saturate.h"
#include "core/siphash.h"
#include "core/utf8.h"

namespace lf::cms {

// ---------------------------------------------------------------------------
// Errors

std::string IccError::message() const {
    switch (kind) {
        case Kind::Truncated: return "ICC profile is truncated";
        case Kind::NotIcc: return "not an ICC profile (missing 'acsp' signature)";
        case Kind::Invalid: return "invalid ICC profile: " + detail;
        case Kind::Unsupported: return "unsupported ICC feature: " + detail;
    }
    return {};
}

std::string IccError::explain() const {
    if (context.empty()) return message();
    return message() + " (" + context + ")";
}

// ---------------------------------------------------------------------------
// Text helpers

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at `i`; gives the character and its length, or
// U+FFFD and the length of the maximal invalid subpart (at least 1).
struct Decoded {
    char32_t cp;
    std::size_t len;
    bool valid;
};

Decoded decode_utf8(std::span<const std::uint8_t> b, std::size_t i) {
    const std::uint8_t c = b[i];
    if (c < 0x80) return {c, 1, true};
    std::size_t need = 0;
    char32_t cp = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }
    std::size_t k = 1;
    for (; k <= need; ++k) {
        if (i + k >= b.size()) return {kReplacement, k, false};
        const std::uint8_t t = b[i + k];
        const std::uint8_t tlo = k == 1 ? lo : 0x80;
        const std::uint8_t thi = k == 1 ? hi : 0xBF;
        if (t < tlo || t > thi) return {kReplacement, k, false};
        cp = (cp << 6) | (t & 0x3F);
    }
    return {cp, need + 1, true};
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::span<const std::uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto [cp, len, valid] = decode_utf8(bytes, i);
        if (!valid) {
            append_utf8(out, kReplacement);
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
        }
        i += len;
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view units) { return lf::utf16_to_utf8(units); }

std::u16string utf8_to_utf16(std::string_view text) {
    const auto b = as_bytes(text);
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < b.size()) {
        auto [cp, len, ok_] = decode_utf8(b, i);
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string_view trim_unicode_start(std::string_view text) {
    const auto b = as_bytes(text);
    std::size_t i = 0;
    while (i < b.size()) {
        auto [cp, len, ok_] = decode_utf8(b, i);
        if (!is_unicode_space(cp)) break;
        i += len;
    }
    return text.substr(i);
}

std::string trim_unicode(std::string_view text) {
    const std::string_view s = trim_unicode_start(text);
    const auto b = as_bytes(s);
    // Find the end of the last non-space character.
    std::size_t i = 0, end = 0;
    while (i < b.size()) {
        auto [cp, len, ok_] = decode_utf8(b, i);
        i += len;
        if (!is_unicode_space(cp)) end = i;
    }
    return std::string(s.substr(0, end));
}

// ---------------------------------------------------------------------------
// Signatures and enumerations

std::string signature_text(std::uint32_t s) {
    const std::uint8_t b[4] = {std::uint8_t(s >> 24), std::uint8_t(s >> 16), std::uint8_t(s >> 8), std::uint8_t(s)};
    return utf8_lossy(b);
}

namespace {

struct ClassRow {
    ProfileClass::Kind kind;
    std::uint32_t signature;
    const char* name;
};
constexpr ClassRow kClasses[] = {
    {ProfileClass::Kind::Input, sig("scnr"), "Input"},
    {ProfileClass::Kind::Display, sig("mntr"), "Display"},
    {ProfileClass::Kind::Output, sig("prtr"), "Output"},
    {ProfileClass::Kind::DeviceLink, sig("link"), "DeviceLink"},
    {ProfileClass::Kind::ColorSpace, sig("spac"), "ColorSpace"},
    {ProfileClass::Kind::Abstract, sig("abst"), "Abstract"},
    {ProfileClass::Kind::NamedColor, sig("nmcl"), "NamedColor"},
};

struct SpaceRow {
    ColorSpace::Kind kind;
    std::uint32_t signature;
    const char* name;
};
constexpr SpaceRow kSpaces[] = {
    {ColorSpace::Kind::Xyz, sig("XYZ "), "Xyz"},  {ColorSpace::Kind::Lab, sig("Lab "), "Lab"},
    {ColorSpace::Kind::Luv, sig("Luv "), "Luv"},  {ColorSpace::Kind::YCbCr, sig("YCbr"), "YCbCr"},
    {ColorSpace::Kind::Yxy, sig("Yxy "), "Yxy"},  {ColorSpace::Kind::Rgb, sig("RGB "), "Rgb"},
    {ColorSpace::Kind::Gray, sig("GRAY"), "Gray"}, {ColorSpace::Kind::Hsv, sig("HSV "), "Hsv"},
    {ColorSpace::Kind::Hls, sig("HLS "), "Hls"},  {ColorSpace::Kind::Cmyk, sig("CMYK"), "Cmyk"},
    {ColorSpace::Kind::Cmy, sig("CMY "), "Cmy"},
};

constexpr std::uint32_t kClrTail = sig("\0CLR") & 0x00FFFFFFu;

}  // namespace

ProfileClass ProfileClass::from_signature(std::uint32_t signature) {
    for (const auto& row : kClasses) {
        if (row.signature == signature) return ProfileClass{row.kind, 0};
    }
    return unknown(signature);
}

std::uint32_t ProfileClass::signature() const {
    for (const auto& row : kClasses) {
        if (row.kind == kind) return row.signature;
    }
    return unknown_signature;
}

std::string ProfileClass::name() const {
    for (const auto& row : kClasses) {
        if (row.kind == kind) return row.name;
    }
    return fmt::format("Unknown({})", unknown_signature);
}

ColorSpace ColorSpace::from_signature(std::uint32_t signature) {
    for (const auto& row : kSpaces) {
        if (row.signature == signature) return ColorSpace{row.kind, 0};
    }
    if ((signature & 0x00FFFFFFu) == kClrTail) {
        const char c = static_cast<char>(signature >> 24);
        int n = -1;
        if (c >= '2' && c <= '9') n = c - '0';
        if (c >= 'A' && c <= 'F') n = c - 'A' + 10;
        if (n >= 2) return color(static_cast<std::uint8_t>(n));
    }
    return unknown(signature);
}

std::uint32_t ColorSpace::signature() const {
    for (const auto& row : kSpaces) {
        if (row.kind == kind) return row.signature;
    }
    if (kind == Kind::Color) {
        const std::uint32_t c = data < 10 ? '0' + data : 'A' + (data - 10);
        return ((c & 0xFFu) << 24) | kClrTail;
    }
    return data;
}

std::size_t ColorSpace::channels() const {
    switch (kind) {
        case Kind::Gray: return 1;
        case Kind::Cmyk: return 4;
        case Kind::Color: return data;
        case Kind::Unknown: return 0;
        default: return 3;
    }
}

std::string ColorSpace::name() const {
    for (const auto& row : kSpaces) {
        if (row.kind == kind) return row.name;
    }
    if (kind == Kind::Color) return fmt::format("Color({})", data);
    return fmt::format("Unknown({})", data);
}

std::optional<RenderingIntent> parse_rendering_intent(std::string_view text) {
    std::string t;
    for (char ch : text) {
        char c = ch;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) t.push_back(c);
    }
    if (t == "perceptual" || t == "0") return RenderingIntent::Perceptual;
    if (t == "relative" || t == "colorimetric" || t == "relativecolorimetric" || t == "1")
        return RenderingIntent::RelativeColorimetric;
    if (t == "saturation" || t == "2") return RenderingIntent::Saturation;
    if (t == "absolute" || t == "absolutecolorimetric" || t == "3") return RenderingIntent::AbsoluteColorimetric;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Byte encodings

double s15fixed16_to_double(std::int32_t v) { return static_cast<double>(v) / 65536.0; }

std::int32_t to_s15fixed16(double v) { return saturating_round<std::int32_t>(v * 65536.0); }

double round_s15fixed16(double v) { return static_cast<double>(to_s15fixed16(v)) / 65536.0; }

std::uint16_t to_u16_sample(float v) {
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);   // NaN stays NaN and becomes 0
    return saturating_cast<std::uint16_t>(c * 65535.0f + 0.5f);
}

std::optional<std::uint8_t> ByteReader::u8(std::size_t at) const {
    if (!has(at, 1)) return std::nullopt;
    return d_[at];
}
std::optional<std::uint16_t> ByteReader::u16(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::uint16_t>((d_[at] << 8) | d_[at + 1]);
}
std::optional<std::uint32_t> ByteReader::u32(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return (std::uint32_t(d_[at]) << 24) | (std::uint32_t(d_[at + 1]) << 16) | (std::uint32_t(d_[at + 2]) << 8) |
           std::uint32_t(d_[at + 3]);
}
std::optional<double> ByteReader::s15f16(std::size_t at) const {
    auto v = u32(at);
    if (!v) return std::nullopt;
    return s15fixed16_to_double(static_cast<std::int32_t>(*v));
}

void ByteWriter::u16(std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void ByteWriter::u32(std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void ByteWriter::put_u32(std::size_t at, std::uint32_t v) {
    out.at(at) = static_cast<std::uint8_t>(v >> 24);
    out.at(at + 1) = static_cast<std::uint8_t>(v >> 16);
    out.at(at + 2) = static_cast<std::uint8_t>(v >> 8);
    out.at(at + 3) = static_cast<std::uint8_t>(v);
}

// ---------------------------------------------------------------------------
// Tag table

const TagEntry* TagTable::find(std::uint32_t signature) const {
    for (const auto& e : entries) {
        if (e.signature == signature) return &e;
    }
    return nullptr;
}

IccResult<std::optional<std::span<const std::uint8_t>>> TagTable::element(std::uint32_t signature) const {
    const TagEntry* e = find(signature);
    if (!e) return std::optional<std::span<const std::uint8_t>>{};
    const std::uint64_t end = e->offset + e->size;
    if (end < e->offset || end > bytes.size()) {
        return fail(IccError::truncated().in("tag '" + signature_text(signature) + "'"));
    }
    return std::optional<std::span<const std::uint8_t>>{
        bytes.subspan(static_cast<std::size_t>(e->offset), static_cast<std::size_t>(e->size))};
}

// ---------------------------------------------------------------------------
// Elements

IccResult<Xyz> decode_xyz_element(std::span<const std::uint8_t> element, std::uint32_t tag) {
    ByteReader r(element);
    if (element.size() < 20 || r.u32(0) != sig("XYZ ")) {
        return fail(IccError::invalid("tag " + signature_text(tag) + " is not XYZType"));
    }
    return Xyz{*r.s15f16(8), *r.s15f16(12), *r.s15f16(16)};
}

IccResult<std::optional<Xyz>> read_xyz_tag(const TagTable& table, std::uint32_t tag) {
    auto el = table.element(tag);
    if (!el) return fail(std::move(el.error()));
    if (!*el) return std::optional<Xyz>{};
    auto xyz = decode_xyz_element(**el, tag);
    if (!xyz) return fail(std::move(xyz.error()).in("tag '" + signature_text(tag) + "'"));
    return std::optional<Xyz>{*xyz};
}

IccResult<DecodedCurve> decode_curve_element(std::span<const std::uint8_t> element) {
    ByteReader r(element);
    if (element.size() < 4) return fail(IccError::truncated());
    const std::uint32_t type = *r.u32(0);
    if (type == sig("curv")) {
        if (element.size() < 12) return fail(IccError::truncated());
        const std::uint32_t n = *r.u32(8);
        if (n == 0) return DecodedCurve{Curve::identity(), 12};
        if (n == 1) {
            if (element.size() < 14) return fail(IccError::truncated());
            return DecodedCurve{Curve::gamma(static_cast<double>(*r.u16(12)) / 256.0), 14};
        }
        if (n > 1048576) return fail(IccError::invalid("curve too long"));
        const std::size_t len = 12 + 2 * static_cast<std::size_t>(n);
        if (len > element.size()) return fail(IccError::truncated());
        std::vector<float> samples(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            samples[i] = static_cast<float>(*r.u16(12 + 2 * i)) / 65535.0f;
        }
        return DecodedCurve{Curve::sampled(std::move(samples)), len};
    }
    if (type == sig("para")) {
        if (element.size() < 10) return fail(IccError::truncated());
        const std::uint16_t t = *r.u16(8);
        if (t > 4) return fail(IccError::unsupported(fmt::format("parametric curve type {}", t)));
        static constexpr std::size_t kCounts[5] = {1, 3, 4, 5, 7};
        const std::size_t count = kCounts[t];
        const std::size_t len = 12 + 4 * count;
        if (element.size() < len) return fail(IccError::truncated());
        std::array<double, 7> p{};
        for (std::size_t k = 0; k < count; ++k) p[k] = *r.s15f16(12 + 4 * k);
        if (t == 0) return DecodedCurve{Curve::gamma(p[0]), len};
        return DecodedCurve{Curve::parametric(t, p), len};
    }
    return fail(IccError::unsupported("curve type " + signature_text(type)));
}

IccResult<std::optional<Curve>> read_curve_tag(const TagTable& table, std::uint32_t tag) {
    auto el = table.element(tag);
    if (!el) return fail(std::move(el.error()));
    if (!*el) return std::optional<Curve>{};
    auto c = decode_curve_element(**el);
    if (!c) return fail(std::move(c.error()).in("tag '" + signature_text(tag) + "'"));
    return std::optional<Curve>{std::move(c->curve)};
}

std::string decode_text_element(std::span<const std::uint8_t> element) {
    ByteReader r(element);
    const std::size_t size = element.size();
    if (size < 4) return {};
    const std::uint32_t type = *r.u32(0);
    auto cut_at_zero = [](std::span<const std::uint8_t> s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == 0) return s.first(i);
        }
        return s;
    };
    if (type == sig("desc")) {
        if (size < 12) return {};
        const std::uint64_t c = *r.u32(8);
        if (12 + c > size) return {};
        return trim_unicode(utf8_lossy(cut_at_zero(element.subspan(12, static_cast<std::size_t>(c)))));
    }
    if (type == sig("text")) {
        if (size < 8) return {};
        return trim_unicode(utf8_lossy(cut_at_zero(element.subspan(8))));
    }
    if (type == sig("mluc")) {
        if (size < 16) return {};
        const std::uint64_t n = *r.u32(8);
        const std::uint64_t rec = *r.u32(12);
        if (n == 0 || size < 28) return {};
        std::uint64_t chosen = 16;
        const bool first_en = element[16] == 'e' && element[17] == 'n';
        if (!first_en && n != 1) {
            const std::uint64_t last = std::min<std::uint64_t>(n, 256);
            for (std::uint64_t i = 1; i < last; ++i) {
                const std::uint64_t at = 16 + i * rec;
                // The record's offset field (its bytes 8..11) must lie within the element.
                if (at + 12 > size) break;
                if (element[at] == 'e' && element[at + 1] == 'n') {
                    chosen = at;
                    break;
                }
            }
        }
        const std::uint64_t len = *r.u32(static_cast<std::size_t>(chosen + 4));
        const std::uint64_t off = *r.u32(static_cast<std::size_t>(chosen + 8));
        if (off + len > size) return {};
        std::u16string units;
        units.reserve(static_cast<std::size_t>(len / 2));
        for (std::uint64_t k = 0; k < len / 2; ++k) {
            units.push_back(static_cast<char16_t>(*r.u16(static_cast<std::size_t>(off + 2 * k))));
        }
        while (!units.empty() && units.back() == 0) units.pop_back();
        return trim_unicode(utf16_to_utf8(units));
    }
    return {};
}

std::vector<std::uint8_t> write_xyz_element(const Xyz& xyz) {
    ByteWriter w;
    w.sig(sig("XYZ "));
    w.zeros(4);
    for (double v : xyz) w.s15f16(v);
    return std::move(w.out);
}

std::vector<std::uint8_t> write_sf32_element(const Matrix3& m) {
    ByteWriter w;
    w.sig(sig("sf32"));
    w.zeros(4);
    for (double v : m) w.s15f16(v);
    return std::move(w.out);
}

std::vector<std::uint8_t> write_curve_element(const Curve& curve) {
    ByteWriter w;
    auto para = [&](std::uint16_t type, const std::array<double, 7>& p) {
        static constexpr std::size_t kCounts[5] = {1, 3, 4, 5, 7};
        const std::size_t count = type < 5 ? kCounts[type] : 7;
        w.sig(sig("para"));
        w.zeros(4);
        w.u16(type);
        w.zeros(2);
        for (std::size_t k = 0; k < count; ++k) w.s15f16(p[k]);
    };
    auto curv = [&](std::span<const float> samples) {
        w.sig(sig("curv"));
        w.zeros(4);
        w.u32(static_cast<std::uint32_t>(samples.size()));
        for (float s : samples) w.u16(to_u16_sample(s));
    };
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Curve::Identity>) {
                curv({});
            } else if constexpr (std::is_same_v<K, Curve::Gamma>) {
                para(0, {k.g, 0, 0, 0, 0, 0, 0});
            } else if constexpr (std::is_same_v<K, Curve::Parametric>) {
                para(k.type, k.params);
            } else {
                // A one-entry "curv" means a gamma exponent, not a sample: a
                // constant table is written as two equal samples instead.
                if (k.samples.size() == 1) {
                    const float two[2] = {k.samples[0], k.samples[0]};
                    curv(two);
                } else {
                    curv(k.samples);
                }
            }
        },
        curve.kind);
    return std::move(w.out);
}

std::vector<std::uint8_t> write_mluc_text(std::string_view text) {
    const std::u16string units = utf8_to_utf16(text);
    ByteWriter w;
    w.sig(sig("mluc"));
    w.zeros(4);
    w.u32(1);
    w.u32(12);
    w.u8('e');
    w.u8('n');
    w.u8('U');
    w.u8('S');
    w.u32(static_cast<std::uint32_t>(units.size() * 2));
    w.u32(28);
    for (char16_t u : units) w.u16(static_cast<std::uint16_t>(u));
    return std::move(w.out);
}

// ---------------------------------------------------------------------------
// Profile value semantics, ICC bytes and fingerprint

namespace {

void copy_fields(Profile& d, const Profile& s) {
    d.profile_class = s.profile_class;
    d.color_space = s.color_space;
    d.pcs_is_lab = s.pcs_is_lab;
    d.version_major = s.version_major;
    d.version_minor = s.version_minor;
    d.rendering_intent = s.rendering_intent;
    d.white_point = s.white_point;
    d.black_point = s.black_point;
    d.chad = s.chad;
    d.colorant_matrix = s.colorant_matrix;
    d.rgb_trc = s.rgb_trc;
    d.gray_trc = s.gray_trc;
    d.a_to_b = s.a_to_b;
    d.b_to_a = s.b_to_a;
    d.description = s.description;
    d.copyright = s.copyright;
}

void move_fields(Profile& d, Profile& s) {
    d.profile_class = s.profile_class;
    d.color_space = s.color_space;
    d.pcs_is_lab = s.pcs_is_lab;
    d.version_major = s.version_major;
    d.version_minor = s.version_minor;
    d.rendering_intent = s.rendering_intent;
    d.white_point = s.white_point;
    d.black_point = s.black_point;
    d.chad = s.chad;
    d.colorant_matrix = s.colorant_matrix;
    d.rgb_trc = std::move(s.rgb_trc);
    d.gray_trc = std::move(s.gray_trc);
    d.a_to_b = std::move(s.a_to_b);
    d.b_to_a = std::move(s.b_to_a);
    d.description = std::move(s.description);
    d.copyright = std::move(s.copyright);
}

}  // namespace

Profile::Profile(const Profile& o) {
    copy_fields(*this, o);
    icc_ = o.icc_;
    std::lock_guard lock(o.fp_mutex_);
    fp_ = o.fp_;
}

Profile::Profile(Profile&& o) noexcept {
    move_fields(*this, o);
    icc_ = std::move(o.icc_);
    std::lock_guard lock(o.fp_mutex_);
    fp_ = o.fp_;
}

Profile& Profile::operator=(const Profile& o) {
    if (this == &o) return *this;
    copy_fields(*this, o);
    icc_ = o.icc_;
    std::optional<std::uint64_t> fp;
    {
        std::lock_guard lock(o.fp_mutex_);
        fp = o.fp_;
    }
    std::lock_guard lock(fp_mutex_);
    fp_ = fp;
    return *this;
}

Profile& Profile::operator=(Profile&& o) noexcept {
    if (this == &o) return *this;
    move_fields(*this, o);
    icc_ = std::move(o.icc_);
    std::optional<std::uint64_t> fp;
    {
        std::lock_guard lock(o.fp_mutex_);
        fp = o.fp_;
    }
    std::lock_guard lock(fp_mutex_);
    fp_ = fp;
    return *this;
}

IccBytes Profile::icc_bytes() const {
    if (icc_) return icc_;
    return std::make_shared<const std::vector<std::uint8_t>>(write_icc_profile(*this));
}

Profile Profile::refresh_icc_bytes() && {
    clear_icc_bytes();
    icc_ = std::make_shared<const std::vector<std::uint8_t>>(write_icc_profile(*this));
    return std::move(*this);
}

void Profile::clear_icc_bytes() {
    icc_.reset();
    std::lock_guard lock(fp_mutex_);
    fp_.reset();
}

void Profile::set_icc_bytes(IccBytes bytes) {
    icc_ = std::move(bytes);
    std::lock_guard lock(fp_mutex_);
    fp_.reset();
}

std::uint64_t Profile::fingerprint() const {
    std::lock_guard lock(fp_mutex_);
    if (!fp_) {
        const IccBytes bytes = icc_bytes();
        core::SipHasher13 h;
        h.write_u64(static_cast<std::uint64_t>(bytes->size()));
        h.write(bytes->data(), bytes->size());
        fp_ = h.finish();
    }
    return *fp_;
}

bool Profile::same_fields(const Profile& o) const {
    return profile_class == o.profile_class && color_space == o.color_space && pcs_is_lab == o.pcs_is_lab &&
           version_major == o.version_major && version_minor == o.version_minor &&
           rendering_intent == o.rendering_intent && white_point == o.white_point && black_point == o.black_point &&
           chad == o.chad && colorant_matrix == o.colorant_matrix && rgb_trc == o.rgb_trc &&
           gray_trc == o.gray_trc && a_to_b == o.a_to_b && b_to_a == o.b_to_a && description == o.description &&
           copyright == o.copyright;
}

}  // namespace lf::cms
