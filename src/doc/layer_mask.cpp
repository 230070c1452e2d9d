#include "doc/layer_mask.h"

#include "core/describe.h"

namespace lf::doc {

LayerMask LayerMask::reveal_all() {
    LayerMask m;
    m.surface = raster::Surface::filled(color::kGray8, {1.0f});
    return m;
}

LayerMask LayerMask::hide_all() {
    LayerMask m;
    m.surface = raster::Surface::filled(color::kGray8, {0.0f});
    return m;
}

void LayerMask::values_in(const geom::Rect& rect, std::vector<float>& out) const {
    const std::size_t n = static_cast<std::size_t>(rect.width() * rect.height());
    if (!enabled) {
        out.assign(n, 1.0f);
        return;
    }
    surface.read_f32_into(rect, out);
    const std::size_t ch = surface.channel_count();
    if (ch > 1) {
        for (std::size_t i = 0; i < n; ++i) out[i] = out[i * ch];
        out.resize(n);
    }
    if (density < 1.0f) {
        for (float& v : out) v = 1.0f - (1.0f - v) * density;
    }
}

void lf_describe(std::string& out, const LayerMask& m) {
    out += "LayerMask { surface: ";
    out += std::to_string(m.surface.digest());
    out += ", density: ";
    core::describe_to(out, m.density);
    out += ", feather: ";
    core::describe_to(out, m.feather);
    out += ", enabled: ";
    core::describe_to(out, m.enabled);
    out += ", linked: ";
    core::describe_to(out, m.linked);
    out += " }";
}

}  // namespace lf::doc
