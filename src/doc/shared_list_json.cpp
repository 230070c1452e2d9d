#include "doc/shared_list_json.h"

#include <vector>

#include "records/read.h"

namespace lf::doc {

namespace {

template <class T>
bool read_list(const nlohmann::json& v, SharedList<T>& out, records::ReadContext& ctx) {
    std::vector<T> values;
    if (!records::read_json(v, values, ctx)) return false;
    out = SharedList<T>(std::move(values));
    return true;
}

}  // namespace

bool lf_json_read(core::Tag<SharedBytes>, const nlohmann::json& v, SharedBytes& out, records::ReadContext& ctx) {
    return read_list(v, out, ctx);
}

bool lf_json_read(core::Tag<SharedFloats>, const nlohmann::json& v, SharedFloats& out, records::ReadContext& ctx) {
    return read_list(v, out, ctx);
}

}  // namespace lf::doc
