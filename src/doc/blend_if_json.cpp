#include "doc/blend_if_json.h"

#include <array>

#include "records/read.h"

namespace lf::doc {

bool lf_json_read(core::Tag<BlendIfEntry>, const nlohmann::json& v, BlendIfEntry& out, records::ReadContext& ctx) {
    // The pair reads as an array of two ranges, with the array's own texts.
    std::array<BlendRange, 2> pair;
    if (!records::read_json(v, pair, ctx)) return false;
    out = {pair[0], pair[1]};
    return true;
}

}  // namespace lf::doc
