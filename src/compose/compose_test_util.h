#pragma once
// Small documents for the compositor's tests: F32 RGBA layers filled with
// exact colours, so hand-computed pixels compare without 8-bit rounding.

#include <gtest/gtest.h>

#include <initializer_list>

#include "compose/composite.h"
#include "compose/context.h"
#include "compose/rgba_buffer.h"
#include "doc/document.h"
#include "doc/layer.h"

namespace lf::compose::testing {

inline raster::Surface solid_surface(const geom::Rect& r, Pixel p, color::PixelFormat f = color::kRgbaF32) {
    raster::Surface s(f);
    const float v[4] = {p[0], p[1], p[2], p[3]};
    s.fill_rect(r, v);
    return s;
}

inline doc::Layer solid_layer(const geom::Rect& r, Pixel p, color::BlendMode mode = color::BlendMode::Normal) {
    doc::Layer l = doc::Layer::create("solid", doc::RasterContent{solid_surface(r, p)});
    l.blend = mode;
    return l;
}

inline doc::Layer adjustment(doc::Adjustment a) { return doc::Layer::create("adj", doc::AdjustmentContent{a}); }

inline doc::Layer group(std::initializer_list<doc::Layer> children, color::BlendMode mode = color::BlendMode::Normal) {
    doc::Layer g = doc::Layer::create_group("group", doc::LayerList(std::vector<doc::Layer>(children)));
    g.blend = mode;
    return g;
}

inline doc::Document document(std::int32_t w, std::int32_t h, color::SampleType depth = color::SampleType::F32,
                              color::ColorMode mode = color::ColorMode::Rgb) {
    return doc::Document::new_empty("test", w, h, mode, depth);
}

// The document's composite of its whole canvas in one chunk.
inline RgbaF32Buffer composite_all(const doc::Document& d) {
    return composite_document(d, d.canvas_rect(), 4096);
}

inline void expect_pixel(const Pixel& got, const Pixel& want, float tol = 1e-5f) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tol) << "channel " << c;
}

inline Pixel at(const RgbaF32Buffer& b, std::int32_t x, std::int32_t y) {
    return b.pixels[static_cast<std::size_t>((y - b.rect.y0) * b.rect.width() + (x - b.rect.x0))];
}

}  // namespace lf::compose::testing
