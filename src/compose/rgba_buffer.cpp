#include "compose/rgba_buffer.h"

namespace lf::compose {

RgbaF32Buffer RgbaF32Buffer::transparent(const geom::Rect& rect) {
    RgbaF32Buffer b;
    b.rect = rect;
    b.pixels.assign(static_cast<std::size_t>(rect.area()), Pixel{0.0f, 0.0f, 0.0f, 0.0f});
    return b;
}

}  // namespace lf::compose
