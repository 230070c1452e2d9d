#include "compose/group.h"

#include <algorithm>

#include "compose/knockout.h"
#include "compose/layer_stack.h"
#include "compose/layer_values.h"
#include "compose/limits.h"
#include "compose/proxy.h"

namespace lf::compose {

namespace {

struct RgbPass;
using Level = GroupLevel<RgbPass>;

enum class Backdrop { Isolated, PassThrough, None };

// A group's children composited onto `buffer` one level down, with the
// group's knockout entry around them.
void composite_children(const doc::LayerList& children, RgbaF32Buffer& buffer, Backdrop backdrop,
                        const CompositeCtx& ctx) {
    Level level;
    if (!level.within_limit()) return;
    const bool pushed = backdrop != Backdrop::None && knockout_push(buffer, backdrop == Backdrop::Isolated);
    composite_layers(children, buffer, ctx);
    if (pushed) knockout_pop();
}

}  // namespace

RgbaF32Buffer render_group_isolated(const doc::LayerList& children, const geom::Rect& rect, const CompositeCtx& ctx) {
    RgbaF32Buffer t = RgbaF32Buffer::transparent(rect);
    composite_children(children, t, Backdrop::Isolated, ctx);
    return t;
}

void blend_pass_through_group(const doc::Layer& group, std::span<const doc::Layer* const> V, RgbaF32Buffer& acc,
                              const CompositeCtx& ctx) {
    const doc::LayerList& children = group.children();
    const float k = group.opacity * group.fill_opacity;
    bool needs_mix = true;
    if (k >= 1.0f && !group.mask) needs_mix = group.vector_mask.has_value();
    std::optional<RgbaF32Buffer> before;
    if (!V.empty() || needs_mix) before = acc;

    composite_children(children, acc, Backdrop::PassThrough, ctx);

    std::optional<RgbaF32Buffer> G;  // the isolated rendering, computed at most once
    if (!V.empty()) {
        const bool has_adjustment = std::any_of(children.begin(), children.end(),
                                                [](const doc::Layer& c) { return c.visible && c.is_adjustment(); });
        if (has_adjustment) {
            G = render_layer_content(group, acc.rect, ctx);
            if (G) {
                const doc::LayerList K = copies_without_adjustments(children);
                RgbaF32Buffer B2 = *before;
                composite_children(K, B2, Backdrop::None, ctx);
                for (std::size_t i = 0; i < acc.pixels.size(); ++i)
                    acc.pixels[i] = mix(B2.pixels[i], acc.pixels[i], std::clamp(G->pixels[i][3], 0.0f, 1.0f));
            }
        }
    }

    if (needs_mix) {
        const auto M = layer_mask_values(group, acc.rect, ctx);
        for (std::size_t i = 0; i < acc.pixels.size(); ++i)
            acc.pixels[i] = mix(before->pixels[i], acc.pixels[i], M ? (*M)[i] * k : k);
    }

    if (V.empty()) return;
    if (!G) G = render_layer_content(group, acc.rect, ctx);
    if (!G) return;
    RgbaF32Buffer C = *G;
    for (const doc::Layer* c : V) blend_clipped_layer(*c, C, ctx);
    RgbaF32Buffer P = *before;
    for (std::size_t i = 0; i < P.pixels.size(); ++i)
        if (G->pixels[i][3] > 0.0f)
            P.pixels[i] = psblend::blend_pixel(P.pixels[i], color::BlendMode::Normal, G->pixels[i], k);
    RgbaF32Buffer& Q = *before;
    for (std::size_t i = 0; i < Q.pixels.size(); ++i)
        if (C.pixels[i][3] > 0.0f)
            Q.pixels[i] = psblend::blend_pixel(Q.pixels[i], color::BlendMode::Normal, C.pixels[i], k);
    for (std::size_t i = 0; i < acc.pixels.size(); ++i) {
        Pixel& A = acc.pixels[i];
        const Pixel& q = Q.pixels[i];
        const Pixel& p = P.pixels[i];
        const float a = std::clamp(q[3] - p[3] + A[3], 0.0f, 1.0f);
        if (a > 0.0f) {
            Pixel out;
            for (int c = 0; c < 3; ++c) out[c] = std::clamp((q[c] * q[3] - p[c] * p[3] + A[c] * A[3]) / a, 0.0f, 1.0f);
            out[3] = a;
            A = out;
        } else {
            A = {0.0f, 0.0f, 0.0f, 0.0f};
        }
    }
}

void composite_artboard(const doc::Layer& group, std::span<const doc::Layer* const> run, RgbaF32Buffer& acc,
                        const CompositeCtx& ctx) {
    const auto* content = group.content_as<doc::GroupContent>();
    const doc::Artboard& board = *content->artboard;
    const geom::Rect I = acc.rect.intersect(board.rect);
    if (I.is_empty()) return;
    RgbaF32Buffer S = RgbaF32Buffer::transparent(I);
    const auto aw = static_cast<std::size_t>(acc.rect.width());
    const auto sw = static_cast<std::size_t>(I.width());
    for (std::int32_t y = I.y0; y < I.y1; ++y)
        std::copy_n(acc.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - acc.rect.y0) * aw +
                                                                     static_cast<std::size_t>(I.x0 - acc.rect.x0)),
                    sw, S.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - I.y0) * sw));

    std::optional<Pixel> background = std::visit(
        [](const auto& b) -> std::optional<Pixel> {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, doc::BackgroundWhite>) return Pixel{1, 1, 1, 1};
            else if constexpr (std::is_same_v<T, doc::BackgroundBlack>) return Pixel{0, 0, 0, 1};
            else if constexpr (std::is_same_v<T, doc::BackgroundCustom>) {
                if (!(b.color.alpha > 0.0f)) return std::nullopt;
                const auto rgb = b.color.to_srgb();
                return Pixel{rgb[0], rgb[1], rgb[2], b.color.alpha};
            } else
                return std::nullopt;
        },
        board.background);
    if (background)
        for (Pixel& p : S.pixels) p = psblend::blend_pixel(p, color::BlendMode::Normal, *background, 1.0f);

    blend_layer(group, run, S, ctx);

    for (std::int32_t y = I.y0; y < I.y1; ++y)
        std::copy_n(S.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - I.y0) * sw), sw,
                    acc.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - acc.rect.y0) * aw +
                                                                     static_cast<std::size_t>(I.x0 - acc.rect.x0)));
}

}  // namespace lf::compose
