#pragma once
// Records of two values stored as a two-element array [first, second] (the
// stops of gradients and gradient maps) rather than as objects: read as a
// tuple of size 2, written as an array. Internal to the *_json.h headers.

#include "records/write.h"

namespace lf::doc::detail {

template <class Sink, class A, class B>
void write_pair(Sink& w, const A& first, const B& second) {
    w.begin_array();
    w.element();
    records::write_json(w, first);
    w.element();
    records::write_json(w, second);
    w.end_array();
}

}  // namespace lf::doc::detail
