#include "format/manifest/warp_json.h"

#include "records/read.h"

namespace lf::geom {

namespace {

// The stored shape of a mesh: points as [x, y] pairs.
struct StoredMesh {
    std::vector<double> us;
    std::vector<double> vs;
    std::vector<std::array<double, 2>> points;
};
LF_REFLECT(StoredMesh, us, vs, points)
LF_RECORD_JSON(StoredMesh, name("BezierMesh"))

}  // namespace

bool lf_json_read(core::Tag<BezierMesh>, const nlohmann::json& v, BezierMesh& out, records::ReadContext& ctx) {
    StoredMesh stored;
    if (!records::read_json(v, stored, ctx)) return false;
    out = BezierMesh{};
    out.us = std::move(stored.us);
    out.vs = std::move(stored.vs);
    out.points.reserve(stored.points.size());
    for (const auto& p : stored.points) out.points.push_back({p[0], p[1]});
    return true;
}

}  // namespace lf::geom
