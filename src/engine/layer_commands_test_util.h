#pragma once
// Helpers of the layer command tests: a deep fingerprint of a document (every
// layer field that the layer commands touch, pixels by digest), documents
// built from JSON commands, and lookups by layer name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/describe.h"
#include "engine/engine.h"
#include "engine/engine_test_util.h"
#include "engine/layer_tree_ops.h"

namespace lf::engine::testing {

inline void describe_surface(std::string& out, const raster::Surface& s) {
    out += fmt::format("Surface({},{},{},{:x})", static_cast<int>(s.format.mode), static_cast<int>(s.format.sample),
                       s.format.alpha, s.digest());
}

inline void describe_layer(std::string& out, const doc::Layer& l, int level = 0) {
    out += std::string(static_cast<std::size_t>(level) * 2, ' ');
    out += fmt::format("{} {:?} vis={} clip={} blend={} op={} fill={} label={} ko={} excl={} bc={} bi={} mhe={} vmhe={} link={}",
                       l.id, l.name, l.visible, l.clipped, static_cast<int>(l.blend), l.opacity, l.fill_opacity,
                       static_cast<int>(l.label), static_cast<int>(l.knockout), l.excluded_channels, l.blend_clipped,
                       l.blend_interior, l.mask_hides_effects, l.vector_mask_hides_effects,
                       l.link_group ? static_cast<long long>(*l.link_group) : -1LL);
    out += " locks=" + core::describe(l.locks);
    out += " effects=" + core::describe(l.effects);
    out += " blendIf=" + core::describe(l.blend_if);
    out += " mask=";
    if (l.mask) core::describe_to(out, *l.mask);
    else out += "none";
    out += " vmask=" + (l.vector_mask ? core::describe(*l.vector_mask) : std::string("none"));
    out += fmt::format(" content={} ", l.content.index());
    if (const auto* r = l.content_as<doc::RasterContent>()) describe_surface(out, r->surface);
    if (const auto* a = l.content_as<doc::AdjustmentContent>()) out += core::describe(a->adjustment);
    if (const auto* f = l.content_as<doc::FillContent>()) out += core::describe(f->fill);
    if (const auto* s = l.content_as<doc::SmartContent>(); s && s->cache) describe_surface(out, *s->cache);
    out += '\n';
    if (const auto* g = l.content_as<doc::GroupContent>()) {
        for (const doc::Layer& c : g->children) describe_layer(out, c, level + 1);
    }
}

// Equal fingerprints: equal documents as far as any layer command can tell.
inline std::string fingerprint(const doc::Document& d) {
    std::string out = fmt::format("{} {:?} {}x{} {} {} {}\n", d.id, d.name, d.size.width, d.size.height,
                                  static_cast<int>(d.mode), static_cast<int>(d.depth), d.resolution_dpi);
    out += "selection=";
    if (d.selection) describe_surface(out, *d.selection);
    out += "\nguides=" + core::describe(d.guides) + "\n";
    for (const doc::Layer& l : d.layers) describe_layer(out, l);
    return out;
}

inline std::string fingerprint(const Engine& e) { return fingerprint(e.active()->doc()); }

// The active document's layer with that name (first in document order), or null.
inline const doc::Layer* layer_named(const Engine& e, std::string_view name) {
    const doc::Layer* found = nullptr;
    e.active()->doc().walk([&](const doc::LayerEntry& entry) {
        if (entry.layer->name != name) return true;
        found = entry.layer;
        return false;
    });
    return found;
}

inline doc::LayerId id_of(const Engine& e, std::string_view name) {
    const doc::Layer* l = layer_named(e, name);
    if (!l) {
        ADD_FAILURE() << "no layer " << name;
        return 0;
    }
    return l->id;
}

// The names of a list, bottom first.
inline std::vector<std::string> names_of(const doc::LayerList& list) {
    std::vector<std::string> out;
    for (const doc::Layer& l : list) out.push_back(l.name);
    return out;
}
inline std::vector<std::string> top_names(const Engine& e) { return names_of(e.active()->doc().layers); }

inline std::vector<std::string> history_of(const Engine& e) { return e.active()->history.state_labels(); }

// Several selected layers, `active` among them, as the Layers panel makes them.
inline void select_layers(Engine& e, const std::vector<doc::LayerId>& ids, doc::LayerId active) {
    set_layer_selection(e, ids, active);
}

// Opens `d` in the engine as the active document (history "Open", top layer active).
inline void open(Engine& e, doc::Document d) { e.add_document(std::move(d), std::nullopt); }

// A pixel layer of the working RGBA8 format filled with one colour over `r`.
inline doc::Layer filled_layer(std::string name, const geom::Rect& r, std::array<float, 4> rgba) {
    raster::Surface s(color::kRgba8);
    s.fill_rect(r, std::span<const float>(rgba.data(), 4));
    return doc::Layer::create(std::move(name), doc::RasterContent{std::move(s)});
}

}  // namespace lf::engine::testing
