#include "ops/noise/add_noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/parallel.h"
#include "ops/tile_walk.h"

namespace lf::ops {

std::vector<float> add_noise(const FloatImage& image, const geom::Rect& target, bool alpha, float amount,
                             bool gaussian, bool monochromatic, std::uint32_t seed) {
    std::vector<float> out = crop_float_image(image, target);
    const std::size_t c = image.channels;
    if (out.empty() || c == 0) return out;
    const std::size_t colour = alpha ? c - 1 : c;
    const float a = (amount == amount ? std::clamp(amount, 0.0f, 400.0f) : 0.0f) / 100.0f * 0.5f;
    const std::uint32_t s = seed * 0x9e3779b9u;
    const std::size_t tw = static_cast<std::size_t>(target.width());
    core::parallel_chunks(static_cast<std::size_t>(target.height()), 64, [&](std::size_t, std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r) {
            const std::uint32_t y = static_cast<std::uint32_t>(std::int64_t{target.y0} + static_cast<std::int64_t>(r));
            for (std::size_t i = 0; i < tw; ++i) {
                float* px = out.data() + (r * tw + i) * c;
                if (alpha && !(px[c - 1] > 0.0f)) continue;
                const std::uint32_t x = static_cast<std::uint32_t>(std::int64_t{target.x0} + static_cast<std::int64_t>(i));
                const std::uint32_t h = (y * 0xd8163841u) ^ (x * 0x8da6b343u) ^ s;
                if (!gaussian) {
                    const float mono = (noise_hash(h) - 0.5f) * 2.0f * a;
                    for (std::size_t k = 0; k < colour; ++k) {
                        px[k] += monochromatic ? mono
                                               : (noise_hash(h ^ (static_cast<std::uint32_t>(k) * 0xcb1ab31fu)) - 0.5f) * 2.0f * a;
                    }
                } else {
                    for (std::size_t k = 0; k < colour; ++k) {
                        const std::uint32_t base = monochromatic ? 0u : static_cast<std::uint32_t>(k) * 0x9635663eu;
                        const float u1 = std::max(noise_hash(h ^ (base + 0x2188ab3bu)), 1e-7f);
                        const float u2 = noise_hash(h ^ (base + 0xeca35e5au));
                        px[k] += std::sqrt(-2.0f * std::log(u1)) * std::cos(2.0f * std::numbers::pi_v<float> * u2) * a * 0.5f;
                    }
                }
            }
        }
    });
    return out;
}

}  // namespace lf::ops
