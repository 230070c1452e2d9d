#pragma once
// Groups: isolated groups render their children onto a transparent buffer
// and are then blended like any layer; pass-through groups let their children
// blend straight into what lies below and apply the group's opacity, masks
// and clipped layers by comparing the accumulator before and after; artboards
// clip their content to a rectangle and paint a background.
//
// Nesting deeper than the group-depth limit (hostile files only: the
// document model refuses such trees) composites the over-deep groups as
// empty, so no tree exhausts a worker's stack.

#include <span>

#include "compose/context.h"
#include "compose/rgba_buffer.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

// The children composited onto a transparent buffer of `rect`, with an
// isolated knockout level around them.
RgbaF32Buffer render_group_isolated(const doc::LayerList& children, const geom::Rect& rect, const CompositeCtx& ctx);

// The pass-through path of a group at full fill opacity without enabled
// effects; `visible_run` are the visible layers clipped to it.
void blend_pass_through_group(const doc::Layer& group, std::span<const doc::Layer* const> visible_run,
                              RgbaF32Buffer& acc, const CompositeCtx& ctx);

// An artboard group and its clipping run composited inside the artboard's
// rectangle over its background; the accumulator outside is untouched.
void composite_artboard(const doc::Layer& group, std::span<const doc::Layer* const> run, RgbaF32Buffer& acc,
                        const CompositeCtx& ctx);

}  // namespace lf::compose
