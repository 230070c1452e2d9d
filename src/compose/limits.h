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

// One group level being composited on this thread, counted per pass (Pass
// tells the RGB and CMYK stacks apart); compositing stops going deeper once
// the count passes the limit.
template <class Pass>
class GroupLevel {
public:
    GroupLevel() { ++count(); }
    ~GroupLevel() { --count(); }
    GroupLevel(const GroupLevel&) = delete;
    GroupLevel& operator=(const GroupLevel&) = delete;
    bool within_limit() const { return count() <= kMaxGroupDepth + 1; }

private:
    static std::size_t& count() {
        thread_local std::size_t n = 0;
        return n;
    }
};

}  // namespace lf::compose
