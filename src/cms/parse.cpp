// Reading ICC profiles (versions 2 and 4 by the same code).

#include <fmt/format.h>

#include "cms/lut_tags.h"
#include "cms/profile.h"

namespace lf::cms {

namespace {

constexpr std::uint32_t kMaxTags = 1024;

std::string tag_context(std::uint32_t signature) { return "tag '" + signature_text(signature) + "'"; }

IccError channel_error(const char* what, const LutTag& lut, const ColorSpace& cs) {
    return IccError::invalid(
        fmt::format("{} tag has {}\u2192{} channels for a {} profile", what, lut.in_channels, lut.out_channels, cs.name()));
}

}  // namespace

IccResult<Profile> Profile::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 132) return fail(IccError::truncated().in("header"));
    ByteReader header(bytes);
    if (header.u32(36) != sig("acsp")) return fail(IccError::not_icc());

    // Readable length: the declared size when it is plausible, never more than the input.
    const std::uint32_t declared = *header.u32(0);
    std::size_t readable = bytes.size();
    if (declared >= 132 && declared < bytes.size()) readable = declared;
    const auto data = bytes.first(readable);

    Profile p;
    p.profile_class = ProfileClass::from_signature(*header.u32(12));
    p.color_space = ColorSpace::from_signature(*header.u32(16));
    p.pcs_is_lab = *header.u32(20) == sig("Lab ");
    p.version_major = bytes[8];
    p.version_minor = bytes[9];
    const std::uint32_t intent = *header.u32(64) & 0xFFFFu;
    p.rendering_intent = intent > 3 ? 0 : static_cast<std::uint8_t>(intent);

    const std::uint32_t count = *header.u32(128);
    if (count > kMaxTags) return fail(IccError::invalid(fmt::format("{} tags", count)).in("tag table"));
    TagTable table;
    table.bytes = data;
    table.entries.reserve(count);
    ByteReader r(data);
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::size_t at = 132 + 12 * static_cast<std::size_t>(j);
        if (!r.has(at, 12)) return fail(IccError::truncated().in("tag table"));
        table.entries.push_back(TagEntry{*r.u32(at), *r.u32(at + 4), *r.u32(at + 8)});
    }

    // Media white point.
    auto wtpt = read_xyz_tag(table, sig("wtpt"));
    if (!wtpt) return fail(std::move(wtpt.error()));
    p.white_point = wtpt->value_or(kD50);

    // Media black point: any fault just leaves it out.
    if (auto bkpt = read_xyz_tag(table, sig("bkpt")); bkpt && *bkpt) p.black_point = **bkpt;

    // Chromatic adaptation.
    auto chad = table.element(sig("chad"));
    if (!chad) return fail(std::move(chad.error()));
    if (*chad && (*chad)->size() >= 44 && ByteReader(**chad).u32(0) == sig("sf32")) {
        ByteReader c(**chad);
        Matrix3 m{};
        for (std::size_t k = 0; k < 9; ++k) m[k] = *c.s15f16(8 + 4 * k);
        p.chad = m;
    }

    // Colorants: columns red, green, blue.
    std::array<std::optional<Xyz>, 3> colorants;
    const std::uint32_t colorant_tags[3] = {sig("rXYZ"), sig("gXYZ"), sig("bXYZ")};
    for (int k = 0; k < 3; ++k) {
        auto v = read_xyz_tag(table, colorant_tags[k]);
        if (!v) return fail(std::move(v.error()));
        colorants[k] = *v;
    }
    if (colorants[0] && colorants[1] && colorants[2]) {
        Matrix3 m{};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) m[row * 3 + col] = (*colorants[col])[row];
        }
        p.colorant_matrix = m;
    }

    // Tone curves.
    std::array<std::optional<Curve>, 3> trcs;
    const std::uint32_t trc_tags[3] = {sig("rTRC"), sig("gTRC"), sig("bTRC")};
    for (int k = 0; k < 3; ++k) {
        auto c = read_curve_tag(table, trc_tags[k]);
        if (!c) return fail(std::move(c.error()));
        trcs[k] = std::move(*c);
    }
    if (trcs[0] && trcs[1] && trcs[2]) {
        p.rgb_trc = std::array<Curve, 3>{std::move(*trcs[0]), std::move(*trcs[1]), std::move(*trcs[2])};
    }
    auto ktrc = read_curve_tag(table, sig("kTRC"));
    if (!ktrc) return fail(std::move(ktrc.error()));
    p.gray_trc = std::move(*ktrc);

    // Lookup tables.
    const std::uint32_t atob_tags[3] = {sig("A2B0"), sig("A2B1"), sig("A2B2")};
    const std::uint32_t btoa_tags[3] = {sig("B2A0"), sig("B2A1"), sig("B2A2")};
    for (int k = 0; k < 3; ++k) {
        auto lut = parse_lut_tag(table, atob_tags[k], true);
        if (!lut) return fail(std::move(lut.error()));
        p.a_to_b[k] = std::move(*lut);
    }
    for (int k = 0; k < 3; ++k) {
        auto lut = parse_lut_tag(table, btoa_tags[k], false);
        if (!lut) return fail(std::move(lut.error()));
        p.b_to_a[k] = std::move(*lut);
    }

    // Texts.
    auto desc = table.element(sig("desc"));
    if (!desc) return fail(std::move(desc.error()));
    if (*desc) p.description = decode_text_element(**desc);
    auto cprt = table.element(sig("cprt"));
    if (!cprt) return fail(std::move(cprt.error()));
    if (*cprt) p.copyright = decode_text_element(**cprt);

    // The lookup tables must fit the colour space (device side) and the PCS (3).
    const std::size_t d = p.color_space.channels();
    for (int k = 0; k < 3; ++k) {
        const auto& lut = p.a_to_b[k];
        if (lut && ((d != 0 && lut->in_channels != d) || lut->out_channels != 3)) {
            return fail(channel_error("AToB", *lut, p.color_space).in(tag_context(atob_tags[k])));
        }
    }
    for (int k = 0; k < 3; ++k) {
        const auto& lut = p.b_to_a[k];
        if (lut && (lut->in_channels != 3 || (d != 0 && lut->out_channels != d))) {
            return fail(channel_error("BToA", *lut, p.color_space).in(tag_context(btoa_tags[k])));
        }
    }

    // Keep the profile's own bytes: when the declared size is plausible, data
    // after it (padding or whatever the container added) is not part of the
    // profile, and re-embedding must give the same bytes.
    p.set_icc_bytes(std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end()));
    return p;
}

}  // namespace lf::cms
