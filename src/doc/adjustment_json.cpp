#include "doc/adjustment_json.h"

#include <utility>

#include "records/read.h"

namespace lf::doc {

bool lf_json_read(core::Tag<GradientMapStop>, const nlohmann::json& v, GradientMapStop& out,
                  records::ReadContext& ctx) {
    std::pair<float, Rgb> p;
    if (!records::read_json(v, p, ctx)) return false;
    out = {p.first, p.second};
    return true;
}

bool lf_json_read(core::Tag<InkStop>, const nlohmann::json& v, InkStop& out, records::ReadContext& ctx) {
    std::pair<float, std::array<float, 4>> p;
    if (!records::read_json(v, p, ctx)) return false;
    out = {p.first, p.second};
    return true;
}

}  // namespace lf::doc
