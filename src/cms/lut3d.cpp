#include "cms/lut3d.h"

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::cms {

DisplayLut DisplayLut::from_transform(const ColorTransform& t, std::size_t n) {
    if (t.in_channels() != 3 || (t.out_channels() != 3 && t.out_channels() != 1)) {
        panic("display LUTs need a 3→3 or 3→1 transform");
    }
    if (n < 2) panic("LUT size");
    DisplayLut lut;
    lut.size = n;
    lut.entries.assign(n * n * n, {0.0f, 0.0f, 0.0f, 1.0f});
    const bool gray = t.out_channels() == 1;
    const float step = static_cast<float>(n - 1);
    // One blue plane per job; every entry is computed on its own.
    core::parallel_for(n, [&](std::size_t b) {
        for (std::size_t g = 0; g < n; ++g) {
            for (std::size_t r = 0; r < n; ++r) {
                const float in[3] = {static_cast<float>(r) / step, static_cast<float>(g) / step,
                                     static_cast<float>(b) / step};
                float out[kMaxPipelineChannels];
                t.eval_exact(in, out);
                auto& e = lut.entries[(b * n + g) * n + r];
                e = gray ? std::array<float, 4>{out[0], out[0], out[0], 1.0f}
                         : std::array<float, 4>{out[0], out[1], out[2], 1.0f};
            }
        }
    });
    return lut;
}

std::vector<std::uint8_t> DisplayLut::to_rgba8() const {
    std::vector<std::uint8_t> out;
    out.reserve(entries.size() * 4);
    for (const auto& e : entries) {
        for (float v : e) {
            float c = v > 0.0f ? v : 0.0f;
            c = c < 1.0f ? c : 1.0f;
            float s = c * 255.0f + 0.5f;
            s = s < 255.0f ? s : 255.0f;
            out.push_back(static_cast<std::uint8_t>(s));
        }
    }
    return out;
}

}  // namespace lf::cms
