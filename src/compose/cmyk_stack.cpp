#include "compose/cmyk_stack.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "color/convert.h"
#include "compose/cmyk_adjust.h"
#include "compose/effects_cache.h"
#include "compose/effects_pass.h"
#include "compose/extents.h"
#include "compose/frame.h"
#include "compose/layer_stack.h"
#include "compose/layer_values.h"
#include "compose/limits.h"
#include "compose/plate_mode.h"
#include "compose/psblend.h"

namespace lf::compose {

namespace {

using color::BlendMode;

// NaN-safe clamp to 0..1 (NaN becomes 0).
inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

struct CmykPass;
using Level = GroupLevel<CmykPass>;

std::vector<float> alphas_of(const CmykBuffer& b) {
    std::vector<float> a(b.pixels.size());
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = b.pixels[i][4];
    return a;
}

void round_to_depth(CmykBuffer& acc, color::SampleType depth) {
    if (depth == color::SampleType::F32) return;
    const float s = depth == color::SampleType::U8 ? 255.0f : 32768.0f;
    for (InkPixel& p : acc.pixels)
        for (float& v : p) v = std::floor(v * s + 0.5f) / s;
}

bool is_colour_mixing(BlendMode m) {
    switch (m) {
        case BlendMode::DarkerColor:
        case BlendMode::LighterColor:
        case BlendMode::Hue:
        case BlendMode::Saturation:
        case BlendMode::Color:
        case BlendMode::Luminosity:
            return true;
        default:
            return false;
    }
}

// An enabled effect whose paint cannot be laid plate by plate.
bool effect_needs_rgb(const doc::Effect& e) {
    if (!doc::effect_enabled(e)) return false;
    if (const auto* b = std::get_if<doc::BevelEmboss>(&e))
        return b->bevel.texture.has_value() || is_colour_mixing(b->bevel.highlight.blend) ||
               is_colour_mixing(b->bevel.shadow.blend);
    return std::visit(
        [](const auto& fx) -> bool {
            using T = std::decay_t<decltype(fx)>;
            if constexpr (std::is_same_v<T, doc::DropShadow> || std::is_same_v<T, doc::InnerShadow>)
                return is_colour_mixing(fx.shadow.common.blend);
            else if constexpr (std::is_same_v<T, doc::OuterGlow> || std::is_same_v<T, doc::InnerGlow>)
                return is_colour_mixing(fx.glow.common.blend);
            else if constexpr (std::is_same_v<T, doc::Stroke>)
                return is_colour_mixing(fx.stroke.common.blend);
            else if constexpr (std::is_same_v<T, doc::BevelEmboss>)
                return false;
            else
                return is_colour_mixing(fx.common.blend);
        },
        e);
}

bool adjustment_is_native(const doc::Adjustment& a) {
    return std::visit(
        [](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, doc::Levels> || std::is_same_v<T, doc::Curves>)
                return x.space == doc::ChannelSpace::Cmyk;
            else if constexpr (std::is_same_v<T, doc::HueSaturation>)
                return !x.colorize;
            else if constexpr (std::is_same_v<T, doc::ChannelMixer>)
                return !x.monochrome;
            else if constexpr (std::is_same_v<T, doc::BrightnessContrast> || std::is_same_v<T, doc::ColorBalance> ||
                               std::is_same_v<T, doc::PhotoFilter> || std::is_same_v<T, doc::Invert> ||
                               std::is_same_v<T, doc::Posterize> || std::is_same_v<T, doc::Threshold> ||
                               std::is_same_v<T, doc::GradientMap> || std::is_same_v<T, doc::SelectiveColor>)
                return true;
            else
                return false;  // Exposure, Vibrance, Black & White, Color Lookup, Unsupported
        },
        a);
}

bool any_visible(std::span<const doc::Layer* const> run) {
    for (const doc::Layer* l : run)
        if (l->visible) return true;
    return false;
}

// Writes back the pixels an RGB step changed: each one whose RGBA differs
// from `kept` (a NaN counts as different) takes the step's colour through
// srgb_to_cmyk and the step's alpha.
void write_back_changed(const RgbaF32Buffer& kept, const RgbaF32Buffer& changed, CmykBuffer& acc) {
    for (std::size_t i = 0; i < acc.pixels.size() && i < changed.pixels.size() && i < kept.pixels.size(); ++i) {
        const Pixel& a = kept.pixels[i];
        const Pixel& b = changed.pixels[i];
        if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]) continue;
        const auto ink = color::srgb_to_cmyk({b[0], b[1], b[2]});
        acc.pixels[i] = {1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2], 1.0f - ink[3], b[3]};
    }
}

// The rectangle effects are placed against: a shape's pixel-floored path
// bounds, else the layer's render bounds within the composite's region.
geom::Rect effects_bounds(const doc::Layer& layer, const CompositeCtx& ctx) {
    if (const auto* s = layer.content_as<doc::ShapeContent>())
        if (const auto b = floored_path_bounds(s->path); b && !b->is_empty()) return *b;
    return render_bounds(layer, ctx.canvas);
}

// The working values of an artboard background; none when it draws nothing.
std::optional<InkPixel> artboard_background(const doc::ArtboardBackground& bg) {
    std::array<float, 3> rgb;
    float alpha = 1.0f;
    if (std::holds_alternative<doc::BackgroundWhite>(bg)) {
        rgb = {1, 1, 1};
    } else if (std::holds_alternative<doc::BackgroundBlack>(bg)) {
        rgb = {0, 0, 0};
    } else if (const auto* c = std::get_if<doc::BackgroundCustom>(&bg)) {
        if (!(c->color.alpha > 0.0f)) return std::nullopt;
        rgb = c->color.to_srgb();
        alpha = c->color.alpha;
    } else {
        return std::nullopt;
    }
    const auto ink = color::srgb_to_cmyk(rgb);
    return InkPixel{1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2], 1.0f - ink[3], alpha};
}

// Copies the pixels of `src` inside `dst`'s rectangle into `dst` (both
// rectangles clipped to each other), or back.
void copy_overlap(const CmykBuffer& src, CmykBuffer& dst) {
    const geom::Rect o = src.rect.intersect(dst.rect);
    if (o.is_empty()) return;
    const auto n = static_cast<std::size_t>(o.width());
    const auto sw = static_cast<std::size_t>(src.rect.width());
    const auto dw = static_cast<std::size_t>(dst.rect.width());
    for (std::int32_t y = o.y0; y < o.y1; ++y) {
        const std::size_t s = static_cast<std::size_t>(y - src.rect.y0) * sw + static_cast<std::size_t>(o.x0 - src.rect.x0);
        const std::size_t d = static_cast<std::size_t>(y - dst.rect.y0) * dw + static_cast<std::size_t>(o.x0 - dst.rect.x0);
        std::copy_n(src.pixels.begin() + static_cast<std::ptrdiff_t>(s), n,
                    dst.pixels.begin() + static_cast<std::ptrdiff_t>(d));
    }
}

// The RGB compositor's step for the layer and its run on an RGBA copy of the
// accumulator.
void composite_through_rgb(const doc::Layer& layer, std::span<const doc::Layer* const> run, CmykBuffer& acc,
                           const CompositeCtx& ctx) {
    const RgbaF32Buffer kept = cmyk_buffer_to_rgba(acc);
    RgbaF32Buffer copy = kept;
    composite_layer(layer, run, copy, ctx);
    write_back_changed(kept, copy, acc);
}

}  // namespace

color::CmykTransformsPtr cmyk_document_transforms(const doc::Document& document) {
    if (document.mode != color::ColorMode::Cmyk || !document.icc_profile || document.icc_profile->empty())
        return nullptr;
    // The transforms cache keys on the block, which the document shares.
    return color::cmyk_transforms_for_profile(document.icc_profile->shared());
}

// ---- the stack -------------------------------------------------------------------------

CmykBuffer composite_cmyk(const doc::LayerList& layers, const geom::Rect& rect, const CompositeCtx& ctx) {
    // The RGB steps inside (fallback, effects) never mix in Lab here.
    const psblend::LabFlagScope no_lab(false);
    std::optional<cmyk_knockout::Scope> knockout;
    for (const doc::Layer& l : layers) {
        if (!has_knockout(l)) continue;
        CmykBuffer backdrop = CmykBuffer::transparent(rect);
        const doc::Layer& bottom = layers.front();
        if (bottom.visible && bottom.is_raster() && bottom.locks.transparency && bottom.locks.position)
            composite_cmyk_layer(bottom, {}, backdrop, ctx);
        knockout.emplace(backdrop);
        break;
    }
    CmykBuffer acc = CmykBuffer::transparent(rect);
    composite_cmyk_siblings(layers, acc, ctx);
    return acc;
}

void composite_cmyk_siblings(const doc::LayerList& layers, CmykBuffer& acc, const CompositeCtx& ctx) {
    const std::size_t n = layers.size();
    std::vector<const doc::Layer*> run;
    std::size_t i = 0;
    while (i < n) {
        const doc::Layer& base = layers[i];
        std::size_t end = i + 1;
        if (!base.clipped)
            while (end < n && layers[end].clipped) ++end;
        if (base.visible) {
            run.clear();
            for (std::size_t j = i + 1; j < end; ++j) run.push_back(&layers[j]);
            composite_cmyk_layer(base, run, acc, ctx);
            if (base.is_adjustment()) round_to_depth(acc, ctx.depth);
        }
        i = end;
    }
}

void composite_cmyk_group_children(const doc::LayerList& children, CmykBuffer& buffer, bool isolated,
                                   const CompositeCtx& ctx) {
    Level level;
    if (!level.within_limit()) return;
    const bool pushed = push_cmyk_backdrop(buffer, isolated);
    composite_cmyk_siblings(children, buffer, ctx);
    if (pushed) pop_cmyk_backdrop();
}

bool cmyk_native_ok(const doc::Layer& layer, std::span<const doc::Layer* const> run, const CompositeCtx&) {
    const bool effects = has_enabled_effects(layer);
    if (effects) {
        if (layer.mask && layer.mask->enabled && layer.mask_hides_effects) return false;
        if (layer.vector_mask && layer.vector_mask->enabled && layer.vector_mask_hides_effects) return false;
        for (const doc::Effect& e : layer.effects.items)
            if (effect_needs_rgb(e)) return false;
    }
    if (layer.is_group() && layer.blend == BlendMode::PassThrough && layer.fill_opacity >= 1.0f && any_visible(run))
        return false;
    if (const auto* a = layer.content_as<doc::AdjustmentContent>()) return adjustment_is_native(a->adjustment);
    if (const auto* s = layer.content_as<doc::ShapeContent>())
        if (s->stroke && (effects || any_visible(run))) return false;
    return true;
}

void composite_cmyk_layer(const doc::Layer& layer, std::span<const doc::Layer* const> run, CmykBuffer& acc,
                          const CompositeCtx& ctx) {
    if (!cmyk_native_ok(layer, run, ctx)) {
        composite_through_rgb(layer, run, acc, ctx);
        return;
    }
    const std::uint32_t excluded = layer.excluded_channels & 0xFu;
    std::optional<CmykBuffer> before;
    if (excluded) before = acc;

    const auto* group = layer.content_as<doc::GroupContent>();
    if (group && group->artboard) {
        const geom::Rect r = acc.rect.intersect(group->artboard->rect);
        if (!r.is_empty()) {
            CmykBuffer board = CmykBuffer::transparent(r);
            copy_overlap(acc, board);
            if (const auto bg = artboard_background(group->artboard->background))
                for (InkPixel& p : board.pixels) p = composite_cmyk_pixel(BlendMode::Normal, p, *bg, 1.0f);
            composite_cmyk_layer_native(layer, run, board, ctx);
            copy_overlap(board, acc);
        }
    } else {
        composite_cmyk_layer_native(layer, run, acc, ctx);
    }

    if (before) {
        for (std::size_t i = 0; i < acc.pixels.size(); ++i)
            for (std::size_t p = 0; p < 4; ++p)
                if (excluded & (1u << p)) acc.pixels[i][p] = before->pixels[i][p];
    }
}

void composite_cmyk_layer_native(const doc::Layer& layer, std::span<const doc::Layer* const> run, CmykBuffer& acc,
                                 const CompositeCtx& ctx) {
    if (is_empty_in(layer, acc.rect)) return;
    const float R = layer.opacity;
    const float S = layer.fill_opacity;
    const float W = R * S;
    const bool effects = has_enabled_effects(layer);

    // Pass-through group: the children straight onto the accumulator.
    if (layer.is_group() && layer.blend == BlendMode::PassThrough && S >= 1.0f && !effects) {
        std::optional<CmykBuffer> copy;
        if (W < 1.0f || layer.mask || layer.vector_mask) copy = acc;
        composite_cmyk_group_children(layer.children(), acc, /*isolated=*/false, ctx);
        if (copy) {
            const auto m = layer_mask_values(layer, acc.rect, ctx);
            for (std::size_t i = 0; i < acc.pixels.size(); ++i) {
                const float k = (m && i < m->size() ? (*m)[i] : 1.0f) * W;
                InkPixel& a = acc.pixels[i];
                const InkPixel& c = copy->pixels[i];
                const float a_old = (1.0f - k) * c[4];
                const float a_new = k * a[4];
                const float alpha = a_old + a_new;
                if (!(alpha > 0.0f)) {
                    a = {0, 0, 0, 0, 0};
                    continue;
                }
                for (std::size_t p = 0; p < 4; ++p) a[p] = (a_new * a[p] + a_old * c[p]) / alpha;
                a[4] = alpha;
            }
        }
        return;
    }

    const std::vector<const doc::Layer*> list = visible_of(run);

    // Adjustment layer: the adjusted accumulator (with its clipped layers)
    // mixed in by mask and opacity in the layer's blend mode.
    if (const auto* adj = layer.content_as<doc::AdjustmentContent>()) {
        CmykBuffer adjusted = acc;
        apply_adjustment_cmyk(adj->adjustment, adjusted, ctx);
        for (const doc::Layer* c : list) composite_cmyk_clipped_layer(*c, adjusted, ctx);
        const auto m = layer_mask_values(layer, acc.rect, ctx);
        for (std::size_t i = 0; i < acc.pixels.size(); ++i) {
            const float k = (m && i < m->size() ? (*m)[i] : 1.0f) * W;
            if (!(k > 0.0f)) continue;
            InkPixel& a = acc.pixels[i];
            const InkPixel& c = adjusted.pixels[i];
            const Inks b = blend_cmyk(layer.blend, {a[0], a[1], a[2], a[3]}, {c[0], c[1], c[2], c[3]});
            for (std::size_t p = 0; p < 4; ++p) a[p] += k * (b[p] - a[p]);
        }
        return;
    }

    std::optional<CmykBuffer> content = render_cmyk_content(layer, acc.rect, ctx);
    if (!content) return;
    bool pending = false;
    if (list.empty() || (S >= 1.0f && layer.blend_clipped)) {
        for (const doc::Layer* c : list) composite_cmyk_clipped_layer(*c, *content, ctx);
    } else {
        pending = true;
    }

    // Layer effects, rendered by the RGB effects pass once per plate.
    if (effects) {
        const EffectsEntryPtr entry = EffectsCache::render(layer, ctx);
        const geom::Rect bounds = effects_bounds(layer, ctx);
        RgbaF32Buffer p1, p2;
        p1.rect = p2.rect = content->rect;
        p1.pixels.resize(content->pixels.size());
        p2.pixels.resize(content->pixels.size());
        for (std::size_t i = 0; i < content->pixels.size(); ++i) {
            const InkPixel& c = content->pixels[i];
            p1.pixels[i] = {c[0], c[1], c[2], c[4]};
            p2.pixels[i] = {c[3], c[3], c[3], c[4]};
        }
        const RgbaF32Buffer r1 = render_effects_cmyk_plane(acc, CmykPlane::Cmy, p1, layer, entry.get(), bounds, ctx);
        const RgbaF32Buffer r2 = render_effects_cmyk_plane(acc, CmykPlane::K, p2, layer, entry.get(), bounds, ctx);
        for (std::size_t i = 0; i < acc.pixels.size() && i < r1.pixels.size() && i < r2.pixels.size(); ++i) {
            const Pixel& a = r1.pixels[i];
            acc.pixels[i] = {a[0], a[1], a[2], r2.pixels[i][0], a[3]};
        }
        if (pending) composite_cmyk_clipped_onto(list, acc, alphas_of(*content), R, ctx);
        return;
    }

    // Knockout: the accumulator drawn back towards the backdrop under the
    // layer's coverage before the layer is laid on.
    if (layer.knockout != doc::Knockout::None) {
        const doc::Knockout kind = layer.knockout;
        if (const auto bd = cmyk_knockout::backdrop(kind, acc.rect)) {
            for (std::size_t i = 0; i < acc.pixels.size() && i < bd->pixels.size(); ++i) {
                const float k = clamp01(content->pixels[i][4] * R);
                InkPixel& a = acc.pixels[i];
                const InkPixel& b = bd->pixels[i];
                const float a_acc = (1.0f - k) * a[4];
                const float alpha = k * b[4] + a_acc;
                if (!(alpha > 0.0f)) {
                    a = {0, 0, 0, 0, 0};
                    continue;
                }
                for (std::size_t p = 0; p < 4; ++p) a[p] = (k * b[4] * b[p] + a_acc * a[p]) / alpha;
                a[4] = alpha;
            }
        }
    }

    if (!pending) {
        blend_from(acc, *content, layer.blend, W);
    } else if (layer.blend_clipped) {
        // Fill opacity below 1: the layer at its fill opacity and its clipped
        // layers form one piece, laid on at the layer's opacity.
        const std::vector<float> alphas = alphas_of(*content);
        CmykBuffer t = CmykBuffer::transparent(acc.rect);
        for (std::size_t i = 0; i < t.pixels.size(); ++i)
            if (content->pixels[i][4] > 0.0f)
                t.pixels[i] = composite_cmyk_pixel(BlendMode::Normal, t.pixels[i], content->pixels[i], S);
        composite_cmyk_clipped_onto(list, t, alphas, 1.0f, ctx);
        blend_from(acc, t, layer.blend, R);
    } else {
        const std::vector<float> alphas = alphas_of(*content);
        blend_from(acc, *content, layer.blend, W);
        composite_cmyk_clipped_onto(list, acc, alphas, R, ctx);
    }
}

void composite_cmyk_clipped_layer(const doc::Layer& layer, CmykBuffer& base, const CompositeCtx& ctx) {
    if (!cmyk_native_ok(layer, {}, ctx) || has_enabled_effects(layer)) {
        const RgbaF32Buffer kept = cmyk_buffer_to_rgba(base);
        RgbaF32Buffer copy = kept;
        blend_clipped_layer(layer, copy, ctx);
        write_back_changed(kept, copy, base);
        return;
    }
    const float a = layer.opacity * layer.fill_opacity;
    if (const auto* adj = layer.content_as<doc::AdjustmentContent>()) {
        CmykBuffer adjusted = base;
        apply_adjustment_cmyk(adj->adjustment, adjusted, ctx);
        const auto m = layer_mask_values(layer, base.rect, ctx);
        for (std::size_t i = 0; i < base.pixels.size(); ++i) {
            const float k = (m && i < m->size() ? (*m)[i] : 1.0f) * a;
            InkPixel& b = base.pixels[i];
            const InkPixel& c = adjusted.pixels[i];
            const Inks bl = blend_cmyk(layer.blend, {b[0], b[1], b[2], b[3]}, {c[0], c[1], c[2], c[3]});
            for (std::size_t p = 0; p < 4; ++p) b[p] += k * (bl[p] - b[p]);
        }
        return;
    }
    // A layer that paints nothing here leaves every base colour as it is.
    if (is_empty_in(layer, base.rect)) return;
    const std::optional<CmykBuffer> content = render_cmyk_content(layer, base.rect, ctx);
    if (!content) return;
    for (std::size_t i = 0; i < base.pixels.size() && i < content->pixels.size(); ++i) {
        InkPixel& b = base.pixels[i];
        if (!(b[4] > 0.0f)) continue;
        const InkPixel r = composite_cmyk_pixel(layer.blend, {b[0], b[1], b[2], b[3], 1.0f}, content->pixels[i], a);
        for (std::size_t p = 0; p < 4; ++p) b[p] = r[p];
    }
}

void composite_cmyk_clipped_onto(std::span<const doc::Layer* const> layers, CmykBuffer& acc,
                                 std::span<const float> alphas, float opacity, const CompositeCtx& ctx) {
    for (const doc::Layer* l : layers) {
        const CmykBuffer before = acc;
        composite_cmyk_layer(*l, {}, acc, ctx);
        for (std::size_t i = 0; i < acc.pixels.size(); ++i) {
            const float d = clamp01((i < alphas.size() ? alphas[i] : 0.0f) * opacity);
            InkPixel& a = acc.pixels[i];
            const InkPixel& c = before.pixels[i];
            const float a_old = (1.0f - d) * c[4];
            const float alpha = d * a[4] + a_old;
            if (!(alpha > 0.0f)) {
                a = {0, 0, 0, 0, 0};
                continue;
            }
            for (std::size_t p = 0; p < 4; ++p) a[p] = (d * a[4] * a[p] + a_old * c[p]) / alpha;
            a[4] = alpha;
        }
    }
}

// EFFECTS CALL SITE (effects engineer): the full layer-style pass runs here
// once per plate through composite_with_effects; while the plate is set, the
// effect colours, gradients and patterns resolve to plate values.
RgbaF32Buffer render_effects_cmyk_plane(const CmykBuffer& acc, CmykPlane plane, const RgbaF32Buffer& content,
                                        const doc::Layer& layer, const EffectsEntry* effects,
                                        const geom::Rect& bounds, const CompositeCtx& ctx) {
    RgbaF32Buffer backdrop;
    backdrop.rect = acc.rect;
    backdrop.pixels.resize(acc.pixels.size());
    for (std::size_t i = 0; i < acc.pixels.size(); ++i) {
        const InkPixel& a = acc.pixels[i];
        backdrop.pixels[i] = plane == CmykPlane::K ? Pixel{a[3], a[3], a[3], a[4]} : Pixel{a[0], a[1], a[2], a[4]};
    }
    const PlateModeScope scope(static_cast<std::uint8_t>(plane));
    composite_with_effects(layer, content, backdrop, effects, bounds, ctx.canvas, ctx.patterns);
    return backdrop;
}

}  // namespace lf::compose
