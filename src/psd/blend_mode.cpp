#include "psd/blend_mode.h"

namespace lf::psd {

namespace {
constexpr FourCC kKeys[] = {
    fourcc("pass"), fourcc("norm"), fourcc("diss"), fourcc("dark"), fourcc("mul "), fourcc("idiv"), fourcc("lbrn"),
    fourcc("dkCl"), fourcc("lite"), fourcc("scrn"), fourcc("div "), fourcc("lddg"), fourcc("lgCl"), fourcc("over"),
    fourcc("sLit"), fourcc("hLit"), fourcc("vLit"), fourcc("lLit"), fourcc("pLit"), fourcc("hMix"), fourcc("diff"),
    fourcc("smud"), fourcc("fsub"), fourcc("fdiv"), fourcc("hue "), fourcc("sat "), fourcc("colr"), fourcc("lum "),
};
}  // namespace

PsdBlendMode PsdBlendMode::from_key(const FourCC& key) {
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        if (kKeys[i] == key) return {static_cast<Kind>(i), {}};
    return {Kind::Unknown, key};
}

FourCC PsdBlendMode::key() const {
    if (kind == Kind::Unknown) return unknown_key;
    return kKeys[static_cast<std::size_t>(kind)];
}

PsdBlendMode PsdBlendMode::interpreted() const {
    if (kind != Kind::Unknown) return *this;
    const FourCC mirrored = {unknown_key[3], unknown_key[2], unknown_key[1], unknown_key[0]};
    const PsdBlendMode m = from_key(mirrored);
    return m.kind == Kind::Unknown ? *this : m;
}

}  // namespace lf::psd
