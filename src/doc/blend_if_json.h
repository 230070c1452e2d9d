#pragma once
// JSON form of the Blend If ranges: {"ranges": [pair, ...]}, each pair an
// array of exactly two ranges, this layer's then the underlying layers',
// each range {"black": [lo, hi], "white": [lo, hi]} with levels 0..255.
//
// Include this wherever a BlendIf, BlendIfEntry or BlendRange is read or
// written.

#include <nlohmann/json_fwd.hpp>

#include "doc/blend_if.h"
#include "records/record.h"

namespace lf::doc {

bool lf_json_read(core::Tag<BlendIfEntry>, const nlohmann::json& v, BlendIfEntry& out, records::ReadContext& ctx);

template <class Sink>
void lf_json_write(core::Tag<BlendIfEntry>, Sink& w, const BlendIfEntry& e) {
    w.begin_array();
    w.element();
    write_json(w, e.this_layer);
    w.element();
    write_json(w, e.underlying);
    w.end_array();
}

}  // namespace lf::doc
