#pragma once
// The layer stack of CMYK documents, composited in ink working values
// (cmyk_buffer.h) with the RGB compositor's rules for siblings, clipping runs,
// groups, masks, adjustment layers, effects, knockout, artboards, fill
// opacity and excluded channels.
//
// A layer whose features cannot be composited plate by plate (an adjustment
// without an ink form, a pass-through group with visible clipped layers, an
// effect in a colour-mixing mode, masks that hide effects, a stroked shape
// with effects or clipped layers) goes through the RGB compositor on an RGBA
// copy of the accumulator; only the pixels that step changed are converted
// back, so every other pixel keeps its exact ink values through any number of
// such layers.
//
// Runs on the thread compositing one chunk. The caller installs the
// document's CMYK transform on that thread (color::with_thread_cmyk_transform,
// cmyk_document_transforms); the Lab flag (off for the call), the
// plate selector and the CMYK knockout stack are set and restored here by
// scoped guards.

#include <span>

#include "color/cmyk_transforms.h"
#include "compose/cmyk_buffer.h"
#include "compose/context.h"
#include "doc/document.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

// The document's top list (bottom first) over `rect`.
CmykBuffer composite_cmyk(const doc::LayerList& layers, const geom::Rect& rect, const CompositeCtx& ctx);

// The transforms of a CMYK document's own ICC profile (for
// color::with_thread_cmyk_transform on every worker of its composite); null
// for other documents, without a profile, and when the profile cannot serve
// (the built-in coated CMYK transforms then apply).
color::CmykTransformsPtr cmyk_document_transforms(const doc::Document& document);

// A sibling list onto `acc`, bottom first; after each visible adjustment
// layer every value is rounded to the document's grid (8-bit 1/255, 16-bit
// 1/32768; 32-bit untouched).
void composite_cmyk_siblings(const doc::LayerList& layers, CmykBuffer& acc, const CompositeCtx& ctx);

// One base layer with its clipping run (`run`: the layers clipped to it,
// bottom first, hidden ones included).
void composite_cmyk_layer(const doc::Layer& layer, std::span<const doc::Layer* const> run, CmykBuffer& acc,
                          const CompositeCtx& ctx);

// Whether the layer and its run can be composited in ink values.
bool cmyk_native_ok(const doc::Layer& layer, std::span<const doc::Layer* const> run, const CompositeCtx& ctx);

void composite_cmyk_layer_native(const doc::Layer& layer, std::span<const doc::Layer* const> run, CmykBuffer& acc,
                                 const CompositeCtx& ctx);

// One clipped layer into its base's pixels; the base keeps its alpha.
void composite_cmyk_clipped_layer(const doc::Layer& layer, CmykBuffer& base, const CompositeCtx& ctx);

// Each layer composited on its own against everything below, then mixed in
// through `alphas` (the base's coverage) times `opacity`.
void composite_cmyk_clipped_onto(std::span<const doc::Layer* const> layers, CmykBuffer& acc,
                                 std::span<const float> alphas, float opacity, const CompositeCtx& ctx);

// The RGB effects pass on one plate: the accumulator's plate values
// ((vC, vM, vY, alpha) under Cmy, (vK, vK, vK, alpha) under K) as backdrop,
// `content` (the layer's pixels on that plate) as the layer, with the
// calling thread's plate set for the call. Returns the composited plate.
RgbaF32Buffer render_effects_cmyk_plane(const CmykBuffer& acc, CmykPlane plane, const RgbaF32Buffer& content,
                                        const doc::Layer& layer, const EffectsEntry* effects,
                                        const geom::Rect& bounds, const CompositeCtx& ctx);

// A group's children onto `buffer` one group level down, with a knockout
// level around them (`isolated` for a group composited on its own, not for a
// pass-through group). Over-deep nesting (hostile files only) composites
// nothing, so no tree exhausts the stack.
void composite_cmyk_group_children(const doc::LayerList& children, CmykBuffer& buffer, bool isolated,
                                   const CompositeCtx& ctx);

}  // namespace lf::compose
