#pragma once
// JSON form of the shared number lists: a plain array of numbers, one element
// per byte for SharedBytes (integers 0 to 255) and per sample for SharedFloats.
// Reading takes a fresh list; writing walks the shared block in place.
//
// Include this wherever a record holding a SharedList is read or written.

#include <nlohmann/json_fwd.hpp>

#include "core/reflect.h"
#include "doc/shared_list.h"
#include "records/record.h"
#include "records/write.h"

namespace lf::doc {

// "a sequence" for a value that is not an array; elements by the u8 / f32 rules.
bool lf_json_read(core::Tag<SharedBytes>, const nlohmann::json& v, SharedBytes& out, records::ReadContext& ctx);
bool lf_json_read(core::Tag<SharedFloats>, const nlohmann::json& v, SharedFloats& out, records::ReadContext& ctx);

template <class Sink, class T>
void lf_json_write(core::Tag<SharedList<T>>, Sink& w, const SharedList<T>& list) {
    w.begin_array();
    for (const T& e : list) {
        w.element();
        records::write_json(w, e);
    }
    w.end_array();
}

}  // namespace lf::doc
