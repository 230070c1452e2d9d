#include "compose/knockout.h"

#include "compose/knockout_stack.h"

namespace lf::compose {

template class KnockoutBackdrops<RgbaF32Buffer>;

}  // namespace lf::compose
