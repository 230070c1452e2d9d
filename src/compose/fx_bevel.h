#pragma once
// Bevel and Emboss: two coverage maps over a layer's effect region, where the
// bevel is lit (highlight) and where it is in shade (shadow). A height field
// from the layer's shape (smooth or chiselled), shaped by the bevel contour,
// raised by the texture, softened, lit from the bevel's angle and altitude and
// passed through the gloss contour.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "compose/adjust_tables.h"
#include "compose/fx_map.h"
#include "compose/psblend.h"
#include "doc/effects.h"

namespace lf::compose::effects {

// Which part of the shape a bevel's maps cover.
enum class BevelRegion : std::uint8_t {
    Inner = 0,       // inner bevel; stroke emboss around an inside stroke
    Outer = 1,       // outer bevel
    Both = 2,        // emboss and pillow emboss
    StrokeBand = 3,  // stroke emboss around an outside or centre stroke
};

// Where the region lies and where the layer's patterns start.
struct TexturePlacement {
    std::int32_t x0 = 0, y0 = 0;                  // document position of the region's top-left pixel
    std::array<double, 2> pattern_origin{0, 0};   // the layer's pattern origin
};

// A pattern tile read at tile coordinates (straight RGBA, wrapped and
// interpolated by the tile itself).
class PatternSampler {
public:
    virtual ~PatternSampler() = default;
    virtual Pixel sample(double u, double v) const = 0;
};
// Finds a pattern by id and name; null when there is none.
using PatternSource = std::function<const PatternSampler*(std::string_view id, std::string_view name)>;

struct BevelMaps {
    Map highlight;
    Map shadow;
    BevelRegion region = BevelRegion::Inner;
};

inline constexpr float BEVEL_H_EPS = 1e-5f;

// Never fails; a texture whose pattern is not found is skipped.
BevelMaps bevel_maps(const Map& shape, const doc::Bevel& bevel, float global_angle, float global_altitude,
                     const TexturePlacement& placement, const PatternSource& patterns);

// ---- steps, also used by the GPU mirror's checks --------------------------------

// The chiselled height of the region (inside ramp rin, outside ramp rout).
Map bevel_chisel_h(const Map& shape, BevelRegion region, float rin, float rout);

// Shading of a flat surface se against the slope's: 0.5 flat, above lit,
// below shaded.
float gloss(float k, float se) noexcept;

enum class ShadeMode : std::uint8_t { Inside, Outside };
struct ShadePair {
    Map highlight, shadow;
};
// Lights the height map with the light vector; weight by the shape inside,
// by the bevel band outside (two_pass: a neighbour's height counts too).
ShadePair shade_into(const Map& height, const Map& shape, const std::array<float, 3>& light, float se,
                     const std::optional<Lut>& gloss_table, float depth, bool two_pass, ShadeMode mode);

// (1 - min(a, 1)) outer + (inner where a > INSIDE_EPS, else 0) per pixel.
Map combine_bevel_passes(const Map& shape, const Map& inner, const Map& outer);

}  // namespace lf::compose::effects
