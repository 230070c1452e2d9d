#include "doc/fill_json.h"

#include <utility>

#include "records/read.h"

namespace lf::doc {

bool lf_json_read(core::Tag<ColorStop>, const nlohmann::json& v, ColorStop& out, records::ReadContext& ctx) {
    std::pair<float, color::Color> p;
    if (!records::read_json(v, p, ctx)) return false;
    out = {p.first, p.second};
    return true;
}

bool lf_json_read(core::Tag<OpacityStop>, const nlohmann::json& v, OpacityStop& out, records::ReadContext& ctx) {
    std::pair<float, float> p;
    if (!records::read_json(v, p, ctx)) return false;
    out = {p.first, p.second};
    return true;
}

}  // namespace lf::doc
