#pragma once
// A deep text snapshot of a document for the command tests: every document
// field the document commands touch and every field of every layer, pixels by
// their digest (which reads the tile bytes). Two snapshots are equal exactly
// when no command could tell the documents apart, so "undo gives back the
// snapshot taken before the command" also catches edits made in place on
// data the history still shares.
//
//   const std::string before = snapshot(e);
//   run(e, "select.all");
//   e.undo();
//   EXPECT_EQ(snapshot(e), before);

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "core/describe.h"
#include "engine/engine.h"
#include "engine/engine_test_util.h"
#include "commands/engine_names.h"

namespace lf::commands::testing {
using namespace lf::engine::testing;

inline std::string surface_text(const raster::Surface& s) {
    return fmt::format("Surface({},{},{},{:x})", static_cast<int>(s.format.mode), static_cast<int>(s.format.sample),
                       s.format.alpha, s.digest());
}

inline std::string optional_surface_text(const std::optional<raster::Surface>& s) {
    return s ? surface_text(*s) : std::string("none");
}

inline void layer_text(std::string& out, const doc::Layer& l, int level) {
    out += std::string(static_cast<std::size_t>(level) * 2, ' ');
    out += fmt::format("{} {:?} vis={} clip={} blend={} op={} fill={} label={} ko={} excl={} flags={}{}{}{} link={}",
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
    out += " fillCache=" + (l.fill_cache ? core::describe(l.fill_cache->fill) + surface_text(l.fill_cache->surface)
                                         : std::string("none"));
    out += fmt::format(" content={} ", l.content.index());
    if (const auto* r = l.content_as<doc::RasterContent>()) out += surface_text(r->surface);
    if (const auto* a = l.content_as<doc::AdjustmentContent>()) out += core::describe(a->adjustment);
    if (const auto* f = l.content_as<doc::FillContent>()) out += core::describe(f->fill);
    if (const auto* t = l.content_as<doc::TextContent>()) {
        out += fmt::format("{:?} ", t->text) + core::describe(t->transform) + optional_surface_text(t->cache);
    }
    if (const auto* s = l.content_as<doc::ShapeContent>()) {
        out += core::describe(s->path) + optional_surface_text(s->cache);
        if (s->fill) out += core::describe(*s->fill);
    }
    if (const auto* s = l.content_as<doc::SmartContent>()) out += core::describe(s->transform) + optional_surface_text(s->cache);
    if (const auto* g = l.content_as<doc::GroupContent>()) {
        out += fmt::format("expanded={} artboard=", g->expanded);
        out += g->artboard ? core::describe(*g->artboard) : std::string("none");
    }
    out += '\n';
    for (const doc::Layer& c : l.children()) layer_text(out, c, level + 1);
}

inline std::string snapshot(const doc::Document& d) {
    std::string out = fmt::format("{} {:?} {}x{} mode={} depth={} res={}\n", d.id, d.name, d.size.width, d.size.height,
                                  static_cast<int>(d.mode), static_cast<int>(d.depth), d.resolution_dpi);
    out += "selection=" + optional_surface_text(d.selection) + "\n";
    out += "quickMask=" + (d.quick_mask ? surface_text(d.quick_mask->surface) : std::string("none")) + "\n";
    for (const doc::Channel& c : d.channels) out += fmt::format("channel {:?} {}\n", c.name, surface_text(c.surface));
    out += "guides=" + core::describe(d.guides) + "\n";
    out += "paths=" + core::describe(d.paths) + "\n";
    out += "workPath=" + (d.work_path ? core::describe(*d.work_path) : std::string("none")) + "\n";
    out += "comps=" + core::describe(d.layer_comps) + "\n";
    out += "lastComp=" + (d.last_applied_comp ? std::to_string(*d.last_applied_comp) : std::string("none")) + "\n";
    out += "lastState=" + (d.last_document_state ? core::describe(*d.last_document_state) : std::string("none")) + "\n";
    out += "notes=" + core::describe(d.notes) + "\n";
    out += "measurement=" + core::describe(d.measurement) + "\n";
    out += "slices=" + core::describe(d.slices) + "\n";
    for (const doc::Layer& l : d.layers) layer_text(out, l, 0);
    return out;
}

inline std::string snapshot(const Engine& e) { return snapshot(e.active()->doc()); }

// Runs the command, checks that it recorded the step `label`, then undoes it
// and checks that the document is exactly as before. The command's value.
inline Json run_and_undo(Engine& e, std::string_view id, Json params, std::string_view label) {
    const std::string before = snapshot(e);
    const std::size_t steps = e.active()->history.undo_states.size();
    auto r = e.execute(id, std::move(params));
    if (!r) {
        ADD_FAILURE() << id << ": " << r.error().message();
        return nullptr;
    }
    EXPECT_EQ(e.active()->history.current_label, label) << id;
    EXPECT_EQ(e.active()->history.undo_states.size(), steps + 1) << id;
    EXPECT_TRUE(e.undo()) << id;
    EXPECT_EQ(snapshot(e), before) << id << " undone";
    const Json* v = std::get_if<Json>(&*r);
    return v ? *v : Json(nullptr);
}

}  // namespace lf::commands::testing
