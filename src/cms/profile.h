#pragma once
// ICC colour profiles in memory (ICC.1, versions 2 and 4).
//
// A Profile is a plain value: the header fields the engine uses, the tags it
// understands, and the ICC bytes it was parsed from or written to. Copying a
// profile shares its ICC bytes (immutable, reference counted) and copies the
// cached fingerprint. Profiles are read from many threads at once; the only
// mutable part, the fingerprint cache, is filled once under a lock.
//
// This header also holds the byte encodings of ICC data and the simple tag
// elements ("XYZ ", "sf32", "curv", "para", "desc", "text", "mluc"), which the
// parser, the writer and the lookup-table tag code share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cms/curve.h"
#include "cms/pipeline.h"
#include "core/error.h"

namespace lf::cms {

// ---------------------------------------------------------------------------
// Errors

struct IccError {
    enum class Kind : std::uint8_t { Truncated, NotIcc, Invalid, Unsupported };

    Kind kind = Kind::Truncated;
    std::string detail;   // the text after "invalid ICC profile: " / "unsupported ICC feature: "
    // Where the fault was found, for diagnostics only ("tag 'A2B0'"); never part
    // of the display text and ignored by ==.
    std::string context;

    static IccError truncated() { return {Kind::Truncated, {}, {}}; }
    static IccError not_icc() { return {Kind::NotIcc, {}, {}}; }
    static IccError invalid(std::string detail) { return {Kind::Invalid, std::move(detail), {}}; }
    static IccError unsupported(std::string detail) { return {Kind::Unsupported, std::move(detail), {}}; }

    // "ICC profile is truncated", "not an ICC profile (missing 'acsp' signature)",
    // "invalid ICC profile: {detail}", "unsupported ICC feature: {detail}".
    std::string message() const;
    // The display text followed by the context when there is one, e.g.
    // "ICC profile is truncated (tag 'A2B0')": for logs and fallback reports.
    std::string explain() const;

    IccError&& in(std::string ctx) && {
        if (context.empty()) context = std::move(ctx);
        return std::move(*this);
    }

    bool operator==(const IccError& o) const { return kind == o.kind && detail == o.detail; }
};

template <class T>
using IccResult = std::expected<T, IccError>;

// ---------------------------------------------------------------------------
// Signatures and enumerations

// Four characters as a big-endian number, first character most significant.
constexpr std::uint32_t sig(const char (&s)[5]) {
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}
// The four bytes of a signature as text, invalid UTF-8 replaced by U+FFFD.
std::string signature_text(std::uint32_t signature);

struct ProfileClass {
    enum class Kind : std::uint8_t { Input, Display, Output, DeviceLink, ColorSpace, Abstract, NamedColor, Unknown };

    Kind kind = Kind::Unknown;
    std::uint32_t unknown_signature = 0;   // the raw signature of an Unknown class

    static const ProfileClass Input, Display, Output, DeviceLink, ColorSpace, Abstract, NamedColor;
    static constexpr ProfileClass unknown(std::uint32_t signature) { return {Kind::Unknown, signature}; }

    static ProfileClass from_signature(std::uint32_t signature);
    std::uint32_t signature() const;
    // "Input", "DeviceLink", ..., "Unknown(1633837924)".
    std::string name() const;

    constexpr bool operator==(const ProfileClass& o) const {
        return kind == o.kind && (kind != Kind::Unknown || unknown_signature == o.unknown_signature);
    }
};
inline constexpr ProfileClass ProfileClass::Input{Kind::Input, 0};
inline constexpr ProfileClass ProfileClass::Display{Kind::Display, 0};
inline constexpr ProfileClass ProfileClass::Output{Kind::Output, 0};
inline constexpr ProfileClass ProfileClass::DeviceLink{Kind::DeviceLink, 0};
inline constexpr ProfileClass ProfileClass::ColorSpace{Kind::ColorSpace, 0};
inline constexpr ProfileClass ProfileClass::Abstract{Kind::Abstract, 0};
inline constexpr ProfileClass ProfileClass::NamedColor{Kind::NamedColor, 0};

struct ColorSpace {
    enum class Kind : std::uint8_t { Xyz, Lab, Luv, YCbCr, Yxy, Rgb, Gray, Hsv, Hls, Cmyk, Cmy, Color, Unknown };

    Kind kind = Kind::Unknown;
    std::uint32_t data = 0;   // channels (2..15) of Color, raw signature of Unknown

    static const ColorSpace Xyz, Lab, Luv, YCbCr, Yxy, Rgb, Gray, Hsv, Hls, Cmyk, Cmy;
    static constexpr ColorSpace color(std::uint8_t channels) { return {Kind::Color, channels}; }
    static constexpr ColorSpace unknown(std::uint32_t signature) { return {Kind::Unknown, signature}; }

    static ColorSpace from_signature(std::uint32_t signature);
    std::uint32_t signature() const;
    // Gray 1, Cmyk 4, Color(n) n, Unknown 0, every other space 3.
    std::size_t channels() const;
    // "Rgb", "Cmyk", "Color(5)", "Unknown(1234)".
    std::string name() const;

    constexpr bool operator==(const ColorSpace& o) const {
        return kind == o.kind && ((kind != Kind::Color && kind != Kind::Unknown) || data == o.data);
    }
};
inline constexpr ColorSpace ColorSpace::Xyz{Kind::Xyz, 0};
inline constexpr ColorSpace ColorSpace::Lab{Kind::Lab, 0};
inline constexpr ColorSpace ColorSpace::Luv{Kind::Luv, 0};
inline constexpr ColorSpace ColorSpace::YCbCr{Kind::YCbCr, 0};
inline constexpr ColorSpace ColorSpace::Yxy{Kind::Yxy, 0};
inline constexpr ColorSpace ColorSpace::Rgb{Kind::Rgb, 0};
inline constexpr ColorSpace ColorSpace::Gray{Kind::Gray, 0};
inline constexpr ColorSpace ColorSpace::Hsv{Kind::Hsv, 0};
inline constexpr ColorSpace ColorSpace::Hls{Kind::Hls, 0};
inline constexpr ColorSpace ColorSpace::Cmyk{Kind::Cmyk, 0};
inline constexpr ColorSpace ColorSpace::Cmy{Kind::Cmy, 0};

inline ColorSpace color_space_from_signature(std::uint32_t signature) { return ColorSpace::from_signature(signature); }
inline std::size_t channel_count(const ColorSpace& cs) { return cs.channels(); }
inline std::string to_string(const ColorSpace& cs) { return cs.name(); }
inline std::string to_string(const ProfileClass& pc) { return pc.name(); }

// ICC numbering.
enum class RenderingIntent : std::uint8_t {
    Perceptual = 0,
    RelativeColorimetric = 1,
    Saturation = 2,
    AbsoluteColorimetric = 3,
};
// Lenient: case and every character other than a-z/0-9 are ignored, so
// "Relative Colorimetric", "relative-colorimetric" and "RELATIVE" all give 1;
// the digits 0-3 give that intent.
std::optional<RenderingIntent> parse_rendering_intent(std::string_view text);

// ---------------------------------------------------------------------------
// Lookup-table tags (AToB0..2, BToA0..2)

enum class LutKind : std::uint8_t {
    Lut8 = 0,    // 'mft1'
    Lut16 = 1,   // 'mft2'
    LutAB = 2,   // 'mAB ' / 'mBA '
};

struct LutTag {
    std::vector<Stage> stages;   // applied first to last
    unsigned in_channels = 0;    // 1..15
    unsigned out_channels = 0;   // 1..15
    LutKind kind = LutKind::LutAB;

    bool operator==(const LutTag&) const = default;
};

// ---------------------------------------------------------------------------
// The profile

using Xyz = std::array<double, 3>;
using Matrix3 = std::array<double, 9>;   // row-major

inline constexpr Xyz kD50{0.9642, 1.0, 0.8249};
// D50 as it reads back from s15Fixed16.
inline constexpr Xyz kD50Fixed{0.964202880859375, 1.0, 0.8249053955078125};

using IccBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

enum class BuiltinProfile : std::uint8_t;

class Profile {
public:
    ProfileClass profile_class = ProfileClass::Display;   // header bytes 12-15
    ColorSpace color_space = ColorSpace::Rgb;             // header bytes 16-19
    bool pcs_is_lab = false;                              // header bytes 20-23 are "Lab "
    std::uint8_t version_major = 4;
    std::uint8_t version_minor = 0x30;
    std::uint8_t rendering_intent = 0;                    // 0..3
    Xyz white_point = kD50;
    std::optional<Xyz> black_point;
    std::optional<Matrix3> chad;
    // Rows X, Y, Z; columns the red, green and blue colorants.
    std::optional<Matrix3> colorant_matrix;
    std::optional<std::array<Curve, 3>> rgb_trc;
    std::optional<Curve> gray_trc;
    std::array<std::optional<LutTag>, 3> a_to_b;
    std::array<std::optional<LutTag>, 3> b_to_a;
    std::string description;
    std::string copyright;

    Profile() = default;
    Profile(const Profile& o);
    Profile(Profile&& o) noexcept;
    Profile& operator=(const Profile& o);
    Profile& operator=(Profile&& o) noexcept;
    ~Profile() = default;

    // Reads ICC bytes. Never reads past `bytes`.
    static IccResult<Profile> parse(std::span<const std::uint8_t> bytes);

    // The stored ICC bytes, or (without stored bytes) freshly written ones that
    // are not kept.
    IccBytes icc_bytes() const;
    // True when the profile keeps ICC bytes of its own.
    bool has_stored_icc_bytes() const { return icc_ != nullptr; }
    // The profile with freshly written ICC bytes stored and the fingerprint cleared.
    Profile refresh_icc_bytes() &&;
    Profile refresh_icc_bytes() const& { return Profile(*this).refresh_icc_bytes(); }
    // Drops the stored bytes and the fingerprint (after editing fields).
    void clear_icc_bytes();

    // SipHash-1-3 (zero keys) of the ICC bytes, computed once and cached.
    std::uint64_t fingerprint() const;

    // Whether both describe the same colours (same bytes, or Lab within 0.5 ΔE
    // on a regular device grid).
    bool matches(const Profile& other) const;

    // Built-in profiles by key ("srgb", "coated-cmyk", ... or a description);
    // null for an unknown key. Built on first use, shared for the process.
    static std::shared_ptr<const Profile> builtin(std::string_view key);
    static const std::shared_ptr<const Profile>& builtin(BuiltinProfile kind);
    // Lab -> Lab D50, RGB -> sRGB, Gray -> sGray, CMYK -> Coated CMYK, else null.
    static std::shared_ptr<const Profile> builtin_for_color_space(const ColorSpace& cs);

    // The RGB profile that shows this gray profile's tones through an RGB path
    // (three copies of the gray curve, every colorant column D50 / 3); nothing
    // without a gray curve or with a Lab PCS.
    std::optional<Profile> gray_as_rgb() const;

    // Field-wise equality; the ICC bytes and the fingerprint cache do not count.
    bool same_fields(const Profile& o) const;

private:
    void set_icc_bytes(IccBytes bytes);

    IccBytes icc_;
    mutable std::mutex fp_mutex_;
    mutable std::optional<std::uint64_t> fp_;
};

// ---------------------------------------------------------------------------
// Byte encodings (big-endian)

double s15fixed16_to_double(std::int32_t v);
// v * 65536 rounded half away from zero, saturated to i32, NaN -> 0.
std::int32_t to_s15fixed16(double v);
// round(v * 65536) / 65536 with the same rules.
double round_s15fixed16(double v);
// Clamp to 0..1, * 65535 + 0.5 in f32, clamp, truncate.
std::uint16_t to_u16_sample(float v);

// Bounded big-endian reader over one element or tag. All reads check bounds
// and give nothing past the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : d_(data) {}
    std::size_t size() const { return d_.size(); }
    std::span<const std::uint8_t> data() const { return d_; }
    bool has(std::size_t offset, std::size_t n) const { return offset <= d_.size() && n <= d_.size() - offset; }
    std::optional<std::uint8_t> u8(std::size_t at) const;
    std::optional<std::uint16_t> u16(std::size_t at) const;
    std::optional<std::uint32_t> u32(std::size_t at) const;
    std::optional<double> s15f16(std::size_t at) const;

private:
    std::span<const std::uint8_t> d_;
};

// Growing big-endian writer.
struct ByteWriter {
    std::vector<std::uint8_t> out;
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void s15f16(double v) { u32(static_cast<std::uint32_t>(to_s15fixed16(v))); }
    void sig(std::uint32_t s) { u32(s); }
    void zeros(std::size_t n) { out.insert(out.end(), n, 0); }
    void pad4() { while (out.size() % 4 != 0) out.push_back(0); }
    void bytes(std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
    void put_u32(std::size_t at, std::uint32_t v);
};

// ---------------------------------------------------------------------------
// Tag table and elements

struct TagEntry {
    std::uint32_t signature = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct TagTable {
    std::vector<TagEntry> entries;
    std::span<const std::uint8_t> bytes;   // the readable part of the profile (length L)

    // The first entry with that signature.
    const TagEntry* find(std::uint32_t signature) const;
    // The element bytes of the first entry with that signature; nothing when
    // absent; Truncated when it does not lie within the readable bytes.
    IccResult<std::optional<std::span<const std::uint8_t>>> element(std::uint32_t signature) const;
};

// "XYZ " element: the first XYZ number. `tag` names the tag in the error.
IccResult<Xyz> decode_xyz_element(std::span<const std::uint8_t> element, std::uint32_t tag);
IccResult<std::optional<Xyz>> read_xyz_tag(const TagTable& table, std::uint32_t tag);

struct DecodedCurve {
    Curve curve;
    std::size_t length = 0;   // bytes the element occupies
};
// "curv" or "para" element.
IccResult<DecodedCurve> decode_curve_element(std::span<const std::uint8_t> element);
IccResult<std::optional<Curve>> read_curve_tag(const TagTable& table, std::uint32_t tag);

// "desc", "text" or "mluc" (the English record when there is one); never fails.
std::string decode_text_element(std::span<const std::uint8_t> element);

std::vector<std::uint8_t> write_xyz_element(const Xyz& xyz);
std::vector<std::uint8_t> write_sf32_element(const Matrix3& m);
std::vector<std::uint8_t> write_curve_element(const Curve& curve);
// One en-US record of big-endian UTF-16.
std::vector<std::uint8_t> write_mluc_text(std::string_view text);

// Text helpers shared by the element codecs and the colour lookup readers.
// UTF-8 with every invalid sequence replaced by U+FFFD (maximal subparts).
std::string utf8_lossy(std::span<const std::uint8_t> bytes);
// Big-endian-agnostic UTF-16 units to UTF-8, unpaired surrogates as U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);
// UTF-8 (assumed valid) to UTF-16 units, characters above U+FFFF as pairs.
std::u16string utf8_to_utf16(std::string_view text);
// Removes Unicode white space (White_Space property) at both ends.
std::string trim_unicode(std::string_view text);
// Removes Unicode white space at the start only.
std::string_view trim_unicode_start(std::string_view text);

// The profile as version 4.3 ICC bytes; the same fields always give the same bytes.
std::vector<std::uint8_t> write_icc_profile(const Profile& profile);

}  // namespace lf::cms
