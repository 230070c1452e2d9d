// Profile equivalence: the same bytes, or the same Lab colours (within half a
// unit of ΔE*ab) on a regular device grid.

#include <cmath>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "cms/transform.h"

namespace lf::cms {

bool Profile::matches(const Profile& other) const {
    if (fingerprint() == other.fingerprint()) return true;
    if (!(color_space == other.color_space)) return false;
    const std::size_t channels = color_space.channels();
    if (channels < 1 || channels > 4) return false;

    const Profile& lab = *Profile::builtin(BuiltinProfile::LabD50);
    const std::uint32_t flags = make_transform_flags(RenderingIntent::RelativeColorimetric, false);
    const auto ta = ColorTransform::create(*this, lab, flags);
    if (!ta) return false;
    const auto tb = ColorTransform::create(other, lab, flags);
    if (!tb) return false;

    const std::size_t d = channels == 4 ? 9 : 17;
    std::size_t points = 1;
    for (std::size_t k = 0; k < channels; ++k) points *= d;
    float in[4] = {}, la[16] = {}, lb[16] = {};
    for (std::size_t i = 0; i < points; ++i) {
        std::size_t rest = i;
        for (std::size_t k = 0; k < channels; ++k, rest /= d) {
            in[k] = static_cast<float>(rest % d) / static_cast<float>(d - 1);
        }
        ta->pipeline().eval(std::span<const float>(in, channels), std::span<float>(la, 3));
        tb->pipeline().eval(std::span<const float>(in, channels), std::span<float>(lb, 3));
        const double dl = 100.0 * (static_cast<double>(la[0]) - static_cast<double>(lb[0]));
        const double da = (255.0 * la[1] - 128.0) - (255.0 * lb[1] - 128.0);
        const double db = (255.0 * la[2] - 128.0) - (255.0 * lb[2] - 128.0);
        const double diff = std::sqrt(dl * dl + da * da + db * db);
        if (!(diff <= 0.5)) return false;
    }
    return true;
}

}  // namespace lf::cms
