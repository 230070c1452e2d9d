#include "text/optical_kern_measure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <hb.h>

#include "core/siphash.h"
#include "text/outline_pens.h"

namespace lf::text {

OpticalKernCache::OpticalKernCache() = default;
OpticalKernCache::OpticalKernCache(OpticalKernCache&&) noexcept = default;
OpticalKernCache& OpticalKernCache::operator=(OpticalKernCache&&) noexcept = default;
OpticalKernCache::~OpticalKernCache() = default;

namespace {

float slice_height(int i) { return (static_cast<float>(i) + 0.5f) * 1.25f / 48.0f - 0.25f; }

std::uint64_t instance_key(std::uint64_t blob, std::uint32_t index, std::span<const std::int16_t> coords) {
    // FNV-1a over the identity, the face index and the coordinates.
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](std::uint64_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) {
            h ^= (v >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(blob, 8);
    mix(index, 4);
    for (auto c : coords) mix(static_cast<std::uint16_t>(c), 2);
    return h;
}

struct Gaps {
    float min_gap = 0;
    float mean_excess = 0;
};

std::optional<Gaps> gap_list(const GlyphProfile& a, const GlyphProfile& b) {
    std::vector<float> gaps;
    for (int i = 6; i < 48; ++i)
        if (a.right[i] && b.left[i]) gaps.push_back(*a.right[i] + *b.left[i]);
    if (gaps.empty()) return std::nullopt;
    Gaps g;
    g.min_gap = *std::min_element(gaps.begin(), gaps.end());
    float excess = 0;
    for (float v : gaps) excess += std::min(v - g.min_gap, 0.04f);
    g.mean_excess = excess / static_cast<float>(gaps.size());
    return g;
}

}  // namespace

std::optional<GlyphProfile> glyph_profile(FontHandle& font, std::span<const std::int16_t> coords, std::uint32_t glyph) {
    const float upem = font.metrics().units_per_em;
    if (!(upem > 0)) return std::nullopt;
    font.set_coords(coords);
    GlyphProfile p;
    p.advance = static_cast<float>(hb_font_get_glyph_h_advance(font.hb(), glyph)) / upem;
    std::vector<OutlineElement> outline;
    if (!font.outline(glyph, outline)) return std::nullopt;
    ProfilePen pen;
    pen.draw(outline);
    for (int i = 0; i < 48; ++i) {
        const float y = slice_height(i) * upem;
        float lo = 0, hi = 0;
        bool any = false;
        for (const auto& s : pen.segments) {
            const float x0 = s[0], y0 = s[1], x1 = s[2], y1 = s[3];
            if (!((y0 <= y && y < y1) || (y1 <= y && y < y0))) continue;
            const float x = (y - y0) * (x1 - x0) / (y1 - y0) + x0;
            if (x != x) continue;
            if (!any) lo = hi = x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            any = true;
        }
        if (any) {
            p.left[i] = lo / upem;
            p.right[i] = p.advance - hi / upem;
        }
    }
    return p;
}

std::optional<float> optical_kern(OpticalKernCache& cache, const FontBlob& blob, std::uint32_t face_index,
                                  std::span<const std::int16_t> coords, std::uint32_t left, std::uint32_t right) {
    auto fit = cache.fonts.find({blob.id, face_index});
    if (fit == cache.fonts.end()) fit = cache.fonts.emplace(std::make_pair(blob.id, face_index), FontHandle::open(blob, face_index)).first;
    FontHandle* font = fit->second.get();
    if (font == nullptr) return std::nullopt;
    const auto key = instance_key(blob.id, face_index, coords);
    const auto profile = [&](std::uint32_t glyph) -> std::shared_ptr<const GlyphProfile> {
        if (cache.profiles.size() > 50000) cache.profiles.clear();
        const auto k = std::make_pair(key, glyph);
        if (const auto it = cache.profiles.find(k); it != cache.profiles.end()) return it->second.value_or(nullptr);
        std::shared_ptr<const GlyphProfile> p;
        if (auto gp = glyph_profile(*font, coords, glyph)) p = std::make_shared<const GlyphProfile>(*gp);
        cache.profiles[k] = p ? std::optional(p) : std::nullopt;
        return p;
    };
    const auto lp = profile(left);
    if (!lp) return std::nullopt;
    const auto rp = profile(right);
    if (!rp) return std::nullopt;
    const auto pair = gap_list(*lp, *rp);
    if (!pair) return std::nullopt;
    auto rit = cache.references.find(key);
    if (rit == cache.references.end()) {
        OpticalReference ref;
        font->set_coords(coords);
        for (char32_t c : {U'o', U'O', U'n', U'H'}) {
            const auto g = font->glyph_index(c);
            if (g == 0) continue;
            const auto p = profile(g);
            if (!p) continue;
            if (const auto gaps = gap_list(*p, *p)) {
                ref = {true, gaps->min_gap, gaps->mean_excess};
                break;
            }
        }
        rit = cache.references.emplace(key, ref).first;
    }
    const auto& ref = rit->second;
    if (!ref.usable) return std::nullopt;
    const float m = pair->min_gap, e = pair->mean_excess, mr = ref.min_gap, er = ref.mean_excess;
    const float k = 1000.0f * (((mr - m) * 0.5384f - 0.0033f) + (er - e) * 0.5526f +
                               (std::min(mr, 0.1f) - std::min(m, 0.1f)) * (-0.1612f));
    if (!std::isfinite(k)) return 0.0f;
    return std::clamp(k, -400.0f, 400.0f);
}

}  // namespace lf::text
