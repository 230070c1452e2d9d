// ICC profiles from outside: parsing, writing back and reading again, and
// transforms to and from sRGB in every intent, applied to a few colours.

#include <cstdint>
#include <span>
#include <vector>

#include <tbb/global_control.h>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "cms/transform.h"

using namespace lf::cms;

namespace {
// One worker: a fuzzing process takes one core of the machine, and every run
// is the same whatever the machine.
const tbb::global_control g_one_thread(tbb::global_control::max_allowed_parallelism, 1);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto profile = Profile::parse(std::span<const std::uint8_t>(data, size));
    if (!profile) return 0;
    // Whatever was read can be written and read back.
    const Profile rewritten = profile->refresh_icc_bytes();
    if (auto bytes = rewritten.icc_bytes()) (void)Profile::parse(*bytes);

    const Profile& srgb = *Profile::builtin(BuiltinProfile::Srgb);
    const std::size_t n = std::min<std::size_t>(profile->color_space.channels(), 15);
    std::vector<float> in(4 * 16, 0.0f), out(4 * 16, 0.0f);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(data[i % size]) / 255.0f;
    const std::uint32_t flags[] = {make_transform_flags(RenderingIntent::Perceptual, true),
                                   make_transform_flags(RenderingIntent::RelativeColorimetric, false),
                                   make_transform_flags(RenderingIntent::AbsoluteColorimetric, false)};
    for (std::uint32_t f : flags) {
        if (n > 0) {
            if (auto t = ColorTransform::create(*profile, srgb, f)) {
                std::vector<float> src(n * 4);
                for (std::size_t i = 0; i < src.size(); ++i) src[i] = in[i % in.size()];
                t->apply(src, n, std::span<float>(out.data(), 12), 3, false);
            }
        }
        if (auto t = ColorTransform::create(srgb, *profile, f)) {
            const std::size_t m = t->out_channels();
            if (m > 0 && m <= 16) {
                std::vector<float> dst(m * 4);
                t->apply(std::span<const float>(in.data(), 12), 3, dst, m, false);
            }
        }
    }
    return 0;
}
