// Writing profiles as ICC version 4.3 bytes. The output depends on the fields
// only: the date is fixed and the profile ID is left zero, so the same profile
// always gives the same bytes (and the same fingerprint).

#include <utility>

#include "cms/lut_tags.h"
#include "cms/profile.h"

namespace lf::cms {

namespace {

std::optional<std::vector<std::uint8_t>> encode_lut(const LutTag& lut, bool for_atob) {
    switch (lut.kind) {
        case LutKind::Lut8: return encode_lut8_16(lut.stages, false);
        case LutKind::Lut16: return encode_lut8_16(lut.stages, true);
        case LutKind::LutAB: return encode_lutab(lut, for_atob);
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> write_icc_profile(const Profile& p) {
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> tags;
    tags.emplace_back(sig("desc"), write_mluc_text(p.description));
    tags.emplace_back(sig("cprt"), write_mluc_text(p.copyright));
    tags.emplace_back(sig("wtpt"), write_xyz_element(p.white_point));
    if (p.black_point) tags.emplace_back(sig("bkpt"), write_xyz_element(*p.black_point));
    if (p.chad) tags.emplace_back(sig("chad"), write_sf32_element(*p.chad));
    if (p.colorant_matrix) {
        const Matrix3& m = *p.colorant_matrix;
        const std::uint32_t names[3] = {sig("rXYZ"), sig("gXYZ"), sig("bXYZ")};
        for (int col = 0; col < 3; ++col) {
            tags.emplace_back(names[col], write_xyz_element(Xyz{m[col], m[3 + col], m[6 + col]}));
        }
    }
    if (p.rgb_trc) {
        const std::uint32_t names[3] = {sig("rTRC"), sig("gTRC"), sig("bTRC")};
        for (int k = 0; k < 3; ++k) tags.emplace_back(names[k], write_curve_element((*p.rgb_trc)[k]));
    }
    if (p.gray_trc) tags.emplace_back(sig("kTRC"), write_curve_element(*p.gray_trc));
    const std::uint32_t atob[3] = {sig("A2B0"), sig("A2B1"), sig("A2B2")};
    const std::uint32_t btoa[3] = {sig("B2A0"), sig("B2A1"), sig("B2A2")};
    for (int k = 0; k < 3; ++k) {
        if (p.a_to_b[k]) {
            if (auto el = encode_lut(*p.a_to_b[k], true)) tags.emplace_back(atob[k], std::move(*el));
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (p.b_to_a[k]) {
            if (auto el = encode_lut(*p.b_to_a[k], false)) tags.emplace_back(btoa[k], std::move(*el));
        }
    }

    // Place the elements: identical elements are stored once.
    const std::size_t n = tags.size();
    const std::size_t data_start = 132 + 12 * n;
    std::vector<std::uint8_t> area;
    struct Placed {
        std::uint32_t offset, size;
    };
    std::vector<Placed> placed(n);
    std::vector<std::size_t> appended;   // indices of tags whose bytes were appended
    for (std::size_t t = 0; t < n; ++t) {
        const auto& bytes = tags[t].second;
        bool shared = false;
        for (std::size_t a : appended) {
            if (tags[a].second == bytes) {
                placed[t] = placed[a];
                shared = true;
                break;
            }
        }
        if (shared) continue;
        placed[t] = Placed{static_cast<std::uint32_t>(data_start + area.size()), static_cast<std::uint32_t>(bytes.size())};
        area.insert(area.end(), bytes.begin(), bytes.end());
        while (area.size() % 4 != 0) area.push_back(0);
        appended.push_back(t);
    }

    ByteWriter w;
    w.out.reserve(data_start + area.size());
    w.u32(static_cast<std::uint32_t>(data_start + area.size()));   // profile size
    w.u32(0);                                                       // preferred CMM
    w.u8(4);
    w.u8(0x30);
    w.zeros(2);                                                     // version 4.3.0
    w.sig(p.profile_class.signature());
    w.sig(p.color_space.signature());
    w.sig(p.pcs_is_lab ? sig("Lab ") : sig("XYZ "));
    for (std::uint16_t v : {2026, 1, 1, 0, 0, 0}) w.u16(v);        // fixed date and time
    w.sig(sig("acsp"));
    w.zeros(4 + 4 + 4 + 4 + 8);                                     // platform, flags, manufacturer, model, attributes
    w.u32(p.rendering_intent);
    for (double v : kD50) w.s15f16(v);                             // illuminant
    w.zeros(4);                                                     // creator
    w.zeros(16);                                                    // profile ID
    w.zeros(28);                                                    // reserved
    w.u32(static_cast<std::uint32_t>(n));
    for (std::size_t t = 0; t < n; ++t) {
        w.sig(tags[t].first);
        w.u32(placed[t].offset);
        w.u32(placed[t].size);
    }
    w.bytes(area);
    return std::move(w.out);
}

}  // namespace lf::cms
