#pragma once
// Limits shared by the compositor's passes.

#include <cstddef>

#include "doc/layer.h"

namespace lf::compose {

// The deepest group nesting the compositor follows: the document model's own
// limit (which the bundle format and the commands enforce). Every per-level
// structure of the compositor (knockout backdrops, knockout searches) honours
// this one number, so a tree the document accepts composites completely.
inline constexpr std::size_t kMaxGroupDepth = doc::kMaxGroupDepth;

}  // namespace lf::compose
