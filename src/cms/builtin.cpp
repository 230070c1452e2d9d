#include "cms/builtin.h"

#include <cmath>
#include <mutex>

#include <tbb/task_arena.h>

#include "cms/coated_cmyk_embedded.h"
#include "cms/synth.h"
#include "core/panic.h"

namespace lf::cms {

namespace {

struct BuiltinRow {
    const char* key;
    const char* description;
    std::initializer_list<const char*> keys;   // normalised: lower-case letters and digits
};

const BuiltinRow kRows[kBuiltinProfileCount] = {
    {"srgb", "sRGB IEC61966-2.1", {"srgb", "srgbiec61966", "srgbiec6196621"}},
    {"display-p3", "Display P3", {"displayp3", "p3"}},
    {"adobe-rgb-compat", "Adobe RGB (1998)-compatible (Kivalo)", {"adobergbcompat", "adobergb", "adobergb1998", "clayrgb"}},
    {"prophoto-compat",
     "ProPhoto RGB-compatible (ROMM primaries, Kivalo)",
     {"prophotocompat", "prophoto", "prophotorgb", "romm", "rommrgb"}},
    {"linear-srgb", "Linear sRGB (Kivalo)", {"linearsrgb", "linear", "srgblinear"}},
    {"rec2020", "Rec. ITU-R BT.2020 (Kivalo)", {"rec2020", "bt2020"}},
    {"gray-gamma-2.2", "Gray Gamma 2.2 (Kivalo)", {"graygamma22", "gray", "gamma22"}},
    {"sgray", "sGray (sRGB tone curve, Kivalo)", {"sgray", "graysrgb"}},
    {"lab-d50", "Lab D50 identity (Kivalo)", {"labd50", "lab", "cielab"}},
    {"coated-cmyk",
     "Kivalo Coated CMYK (synthetic, 300% TAC, medium GCR)",
     {"coatedcmyk", "cmyk", "defaultcmyk", "lumenforgecoatedcmyk"}},
};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

using Primaries = std::array<std::array<double, 2>, 3>;

constexpr Xyz kD65 = {0.3127 / 0.3290, 1.0, (1.0 - 0.3127 - 0.3290) / 0.3290};
constexpr Primaries kSrgbPrimaries = {{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}};

using M3 = std::array<std::array<double, 3>, 3>;

M3 mul(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
    return r;
}

std::array<double, 3> mul(const M3& a, const Xyz& v) {
    return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
            a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}

double det3(const M3& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Profile base_profile(std::string_view description) {
    Profile p;
    p.profile_class = ProfileClass::Display;
    p.version_major = 4;
    p.version_minor = 0x30;
    p.rendering_intent = 0;
    p.description = std::string(description);
    p.copyright = std::string(kBuiltinCopyright);
    p.white_point = kD50Fixed;
    return p;
}

Profile lab_identity() {
    Profile p = base_profile(kRows[8].description);
    p.profile_class = ProfileClass::ColorSpace;
    p.color_space = ColorSpace::Lab;
    p.pcs_is_lab = true;
    LutTag id;
    id.kind = LutKind::LutAB;
    id.in_channels = id.out_channels = 3;
    id.stages.push_back(stage::Curves{std::vector<Curve>(3, Curve::identity())});
    p.a_to_b[0] = id;
    p.b_to_a[0] = id;
    return std::move(p).refresh_icc_bytes();
}

Profile build(BuiltinProfile kind) {
    const char* d = kRows[static_cast<int>(kind)].description;
    switch (kind) {
        case BuiltinProfile::Srgb: return rgb_from_primaries(d, kSrgbPrimaries, kD65, srgb_curve());
        case BuiltinProfile::DisplayP3:
            return rgb_from_primaries(d, {{{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}}}, kD65, srgb_curve());
        case BuiltinProfile::AdobeRgbCompat:
            return rgb_from_primaries(d, {{{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}}}, kD65, Curve::gamma(2.19921875));
        case BuiltinProfile::ProphotoCompat:
            return rgb_from_primaries(d, {{{0.7347, 0.2653}, {0.1596, 0.8404}, {0.0366, 0.0001}}}, kD50,
                                      Curve::gamma(1.8));
        case BuiltinProfile::LinearSrgb: return rgb_from_primaries(d, kSrgbPrimaries, kD65, Curve::gamma(1.0));
        case BuiltinProfile::Rec2020:
            return rgb_from_primaries(d, {{{0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046}}}, kD65, rec2020_curve());
        case BuiltinProfile::GrayGamma22: return gray_from_curve(d, Curve::gamma(2.2));
        case BuiltinProfile::SGray: return gray_from_curve(d, srgb_curve());
        case BuiltinProfile::LabD50: return lab_identity();
        case BuiltinProfile::CoatedCmyk: {
            // The bytes made at build time; the synthesiser only where there are none.
            const auto embedded = embedded_coated_cmyk();
            if (!embedded.empty()) {
                if (auto p = Profile::parse(embedded)) return std::move(*p);
            }
            return synthesize_cmyk_profile(CmykSynthConfig{});
        }
    }
    panic("unknown built-in profile");
}

}  // namespace

std::string_view builtin_key(BuiltinProfile kind) { return kRows[static_cast<int>(kind)].key; }

std::string_view builtin_description(BuiltinProfile kind) { return kRows[static_cast<int>(kind)].description; }

std::optional<BuiltinProfile> builtin_profile_from_key(std::string_view text) {
    std::string norm;
    for (char ch : text) {
        const char c = ascii_lower(ch);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) norm.push_back(c);
    }
    for (std::size_t k = 0; k < kBuiltinProfileCount; ++k) {
        for (const char* key : kRows[k].keys) {
            if (norm == key) return static_cast<BuiltinProfile>(k);
        }
    }
    for (std::size_t k = 0; k < kBuiltinProfileCount; ++k) {
        const std::string_view desc = kRows[k].description;
        if (desc.size() != text.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < desc.size() && same; ++i) same = ascii_lower(desc[i]) == ascii_lower(text[i]);
        if (same) return static_cast<BuiltinProfile>(k);
    }
    return std::nullopt;
}

Curve srgb_curve() {
    return Curve::parametric(3, {2.4, 0.9478672985781991, 0.05213270142180095, 0.07739938080495357, 0.04045, 0.0, 0.0});
}

Curve rec2020_curve() {
    return Curve::parametric(
        3, {2.2222222222222223, 0.9099181073703367, 0.0900818926296633, 0.2222222222222222, 0.081, 0.0, 0.0});
}

Profile rgb_from_primaries(std::string_view description, const Primaries& primaries, const Xyz& white,
                           const Curve& curve) {
    // Columns: the primaries' XYZ at Y = 1; scaled so that R + G + B = white.
    M3 m{};
    for (int i = 0; i < 3; ++i) {
        const double x = primaries[i][0], y = primaries[i][1];
        m[0][i] = x / y;
        m[1][i] = 1.0;
        m[2][i] = (1.0 - x - y) / y;
    }
    const double det = det3(m);
    if (!std::isfinite(det) || std::abs(det) < 1e-12) panic("built-in primaries are independent");
    std::array<double, 3> s{};
    for (int i = 0; i < 3; ++i) {
        M3 mi = m;
        for (int r = 0; r < 3; ++r) mi[r][i] = white[r];
        s[i] = det3(mi) / det;
    }
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 3; ++i) m[r][i] *= s[i];
    }

    Profile p = base_profile(description);
    p.color_space = ColorSpace::Rgb;
    p.pcs_is_lab = false;
    M3 colorants{};
    if (std::abs(white[0] - kD50[0]) < 0.001 && std::abs(white[2] - kD50[2]) < 0.001) {
        colorants = m;
        for (int r = 0; r < 3; ++r) {
            const double sum = m[r][0] + m[r][1] + m[r][2];
            for (int c = 0; c < 3; ++c) colorants[r][c] = m[r][c] * (kD50[r] / sum);
        }
    } else {
        // Bradford adaptation from the white to D50.
        const M3 b = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
        const M3 binv = {{{0.9869929054667123, -0.14705425642099013, 0.15996265166373125},
                          {0.43230526972339456, 0.5183602715367776, 0.0492912282128556},
                          {-0.008528664575177328, 0.04004282165408487, 0.9684866957875502}}};
        const auto dst = mul(b, kD50);
        const auto src = mul(b, white);
        M3 scale{};
        for (int i = 0; i < 3; ++i) scale[i][i] = dst[i] / src[i];
        const M3 a = mul(mul(binv, scale), b);
        Matrix3 chad{};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) chad[r * 3 + c] = round_s15fixed16(a[r][c]);
        }
        p.chad = chad;
        colorants = mul(a, m);
    }
    // Round to s15Fixed16, then make each row sum exactly to the PCS
    // illuminant by adjusting its largest element (the later one on a tie).
    Matrix3 out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[r * 3 + c] = round_s15fixed16(colorants[r][c]);
        const double target = kD50Fixed[r];
        int big = 0;
        for (int c = 1; c < 3; ++c) {
            if (std::abs(out[r * 3 + c]) >= std::abs(out[r * 3 + big])) big = c;
        }
        const double sum = out[r * 3] + out[r * 3 + 1] + out[r * 3 + 2];
        out[r * 3 + big] = round_s15fixed16(target - sum + out[r * 3 + big]);
    }
    p.colorant_matrix = out;
    p.rgb_trc = std::array<Curve, 3>{curve, curve, curve};
    return std::move(p).refresh_icc_bytes();
}

Profile gray_from_curve(std::string_view description, const Curve& curve) {
    Profile p = base_profile(description);
    p.color_space = ColorSpace::Gray;
    p.pcs_is_lab = false;
    p.gray_trc = curve;
    return std::move(p).refresh_icc_bytes();
}

const std::shared_ptr<const Profile>& Profile::builtin(BuiltinProfile kind) {
    static std::array<std::once_flag, kBuiltinProfileCount> once;
    static std::array<std::shared_ptr<const Profile>, kBuiltinProfileCount> slots;
    const auto k = static_cast<std::size_t>(kind);
    if (k >= kBuiltinProfileCount) panic("unknown built-in profile");
    // Isolated: while the coated CMYK tables are computed on the pool, this
    // thread must not pick up an unrelated task that asks for the same slot.
    std::call_once(once[k], [&] {
        tbb::this_task_arena::isolate([&] { slots[k] = std::make_shared<const Profile>(build(kind)); });
    });
    return slots[k];
}

std::shared_ptr<const Profile> Profile::builtin(std::string_view key) {
    const auto kind = builtin_profile_from_key(key);
    if (!kind) return nullptr;
    return builtin(*kind);
}

std::shared_ptr<const Profile> Profile::builtin_for_color_space(const ColorSpace& cs) {
    switch (cs.kind) {
        case ColorSpace::Kind::Lab: return builtin(BuiltinProfile::LabD50);
        case ColorSpace::Kind::Rgb: return builtin(BuiltinProfile::Srgb);
        case ColorSpace::Kind::Gray: return builtin(BuiltinProfile::SGray);
        case ColorSpace::Kind::Cmyk: return builtin(BuiltinProfile::CoatedCmyk);
        default: return nullptr;
    }
}

std::optional<Profile> Profile::gray_as_rgb() const {
    if (!gray_trc || pcs_is_lab) return std::nullopt;
    Profile p = *this;
    p.clear_icc_bytes();
    p.description = description + " (as RGB)";
    p.color_space = ColorSpace::Rgb;
    p.pcs_is_lab = false;
    const double x = kD50[0] / 3.0, y = kD50[1] / 3.0, z = kD50[2] / 3.0;
    p.colorant_matrix = Matrix3{x, x, x, y, y, y, z, z, z};
    p.rgb_trc = std::array<Curve, 3>{*gray_trc, *gray_trc, *gray_trc};
    p.gray_trc.reset();
    p.a_to_b = {};
    p.b_to_a = {};
    return p;
}

}  // namespace lf::cms
