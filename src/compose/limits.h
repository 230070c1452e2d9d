#pragma once
// Limits shared by the compositor's passes.

#include <cstddef>

namespace lf::compose {

// The deepest group nesting the compositor follows: the same limit the
// document model and the bundle format enforce. Every per-level structure of
// the compositor (knockout backdrops, knockout searches) honours this one
// number, so a tree the document accepts composites completely.
inline constexpr std::size_t kMaxGroupDepth = 100;

}  // namespace lf::compose
