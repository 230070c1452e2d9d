#pragma once
// JSON form of the warp of a placed smart object.
//
// Warp {style, bend, hDistort, vDistort, vertical, bounds, mesh}: `style` and
// `bounds` required, the amounts 0 and `vertical` false by default, `mesh`
// null when absent. Styles by their short names ("none", "custom", "arc",
// "arcLower", ...). BezierMesh {us, vs, points} with each point an [x, y]
// pair; the mesh is read as stored, its shape unchecked (the conversion into
// the document drops a warp whose mesh is not well formed).
//
// Include this wherever a Warp or BezierMesh is read or written.

#include <nlohmann/json_fwd.hpp>

#include "geom/bezier_mesh.h"
#include "geom/warp.h"
#include "records/record.h"
#include "records/write.h"

namespace lf::geom {

LF_JSON_ENUM_NAMES(WarpStyle, "none", "custom", "arc", "arcLower", "arcUpper", "arch", "bulge", "shellLower",
                   "shellUpper", "flag", "wave", "fish", "rise", "fisheye", "inflate", "squeeze", "twist")

LF_RECORD_JSON(Warp, field(&Self::bend).defaulted(), field(&Self::h_distort).key("hDistort").defaulted(),
               field(&Self::v_distort).key("vDistort").defaulted(), field(&Self::vertical).defaulted())

bool lf_json_read(core::Tag<BezierMesh>, const nlohmann::json& v, BezierMesh& out, records::ReadContext& ctx);
template <class Sink>
void lf_json_write(core::Tag<BezierMesh>, Sink& w, const BezierMesh& mesh) {
    w.begin_object();
    w.key("us");
    records::write_json(w, mesh.us);
    w.key("vs");
    records::write_json(w, mesh.vs);
    w.key("points");
    w.begin_array();
    for (const Point& p : mesh.points) {
        w.element();
        records::write_json(w, std::array<double, 2>{p.x, p.y});
    }
    w.end_array();
    w.end_object();
}

}  // namespace lf::geom
