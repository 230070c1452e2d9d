#include "paint/gray_tile.h"

#include <algorithm>

#include "core/panic.h"

namespace lf::paint {

GrayTile GrayTile::from_f32(std::uint32_t width, std::uint32_t height, std::span<const float> values) {
    if (values.size() != static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height))
        lf::panic("GrayTile size mismatch");
    GrayTile t{width, height, {}};
    t.samples.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Written so that NaN lands on 0.
        const float v = values[i] > 0.0f ? std::min(values[i], 1.0f) : 0.0f;
        t.samples[i] = static_cast<std::uint16_t>(std::min(v * 65535.0f + 0.5f, 65535.0f));
    }
    return t;
}

}  // namespace lf::paint
