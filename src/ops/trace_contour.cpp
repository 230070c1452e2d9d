#include "ops/trace_contour.h"

#include <algorithm>

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::ops {

std::vector<float> trace_contour(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float level,
                                 bool upper) {
    const std::size_t c = image.channels;
    if (c == 0) panic("chunk size must be non-zero");
    std::vector<float> out = crop_float_image(image, target);
    if (out.empty()) return out;
    const float t = (level == level ? std::clamp(level, 0.0f, 255.0f) : 128.0f) / 255.0f;
    const geom::Rect frame = image.rect.intersect(env.area);
    const bool cmyk = env.mode == color::ColorMode::Cmyk;
    const std::size_t colour = env.alpha ? c - 1 : c;
    const std::size_t tw = static_cast<std::size_t>(target.width());
    auto value = [&](std::int64_t x, std::int64_t y, std::size_t ch) {
        if (frame.is_empty()) return cmyk ? 1.0f : 0.0f;
        const float v = image.sample_edge_mode(static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)),
                                               static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX)),
                                               ch, EdgeMode::Clamp, frame);
        return cmyk ? 1.0f - v : v;
    };
    core::parallel_chunks(static_cast<std::size_t>(target.height()), 16, [&](std::size_t, std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r) {
            const std::int64_t y = std::int64_t{target.y0} + static_cast<std::int64_t>(r);
            for (std::size_t i = 0; i < tw; ++i) {
                const std::int64_t x = std::int64_t{target.x0} + static_cast<std::int64_t>(i);
                for (std::size_t ch = 0; ch < colour; ++ch) {
                    const bool above = value(x, y, ch) > t;
                    float e = 1.0f;
                    if (above == upper) {
                        const std::int64_t nx[4] = {x + 1, x - 1, x, x};
                        const std::int64_t ny[4] = {y, y, y + 1, y - 1};
                        for (int n = 0; n < 4; ++n) {
                            if ((value(nx[n], ny[n], ch) > t) != above) {
                                e = 0.0f;
                                break;
                            }
                        }
                    }
                    out[(r * tw + i) * c + ch] = cmyk ? 1.0f - e : e;
                }
            }
        }
    });
    return out;
}

}  // namespace lf::ops
