#pragma once
// A document composition as GPU passes: the steps, each rendering one kernel
// (or a plain copy) into an accumulator slot, with the inputs it reads. The
// plan borrows the document it was made from (layers, surfaces, patterns)
// and is rebuilt for every composite; nothing of it is cached.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/reflect.h"
#include "doc/layer.h"
#include "doc/pattern.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::gpu {

// The numbered kinds of composition steps (1 to 12 and 15 to 23 are kernels).
enum class PassKind : std::uint8_t {
    Clear = 0,
    Content = 1,
    Mask = 2,
    Blend = 3,
    Atop = 4,
    Adjust = 5,
    AdjMix = 6,
    Lerp = 7,
    FxInit = 8,
    FxPaint = 9,
    FxMerge = 10,
    FxStroke = 11,
    FxStrokeEnd = 12,
    CopyRect = 13,
    CopyFull = 14,
    MShift = 15,
    MDilate = 16,
    MBlur = 17,
    MGlow = 18,
    MFinish = 19,
    MBevelH = 20,
    MBevelShade = 21,
    MStroke = 22,
    MBevelTex = 23,
};
LF_ENUM(PassKind, Clear, Content, Mask, Blend, Atop, Adjust, AdjMix, Lerp, FxInit, FxPaint, FxMerge, FxStroke,
        FxStrokeEnd, CopyRect, CopyFull, MShift, MDilate, MBlur, MGlow, MFinish, MBevelH, MBevelShade, MStroke,
        MBevelTex)

// Flag bits of the kernels' `flags` word.
inline constexpr std::uint32_t F_MASK = 1;
inline constexpr std::uint32_t F_MASK_TEX = 2;
inline constexpr std::uint32_t F_TEX = 4;
inline constexpr std::uint32_t F_GRADIENT = 8;
inline constexpr std::uint32_t F_KNOCKOUT = 16;
inline constexpr std::uint32_t F_NO_LAYER = 32;
inline constexpr std::uint32_t F_VECTOR = 64;
inline constexpr std::uint32_t F_ATOP = 128;
inline constexpr std::uint32_t F_GATE = 256;
inline constexpr std::uint32_t F_REL = 512;
inline constexpr std::uint32_t F_STROKE_OUT = 1024;
inline constexpr std::uint32_t F_FIRST = 2048;
inline constexpr std::uint32_t F_CHANNELS = 4096;
inline constexpr std::uint32_t F_TEXT_GAMMA = 8192;
inline constexpr std::uint32_t F_ADD_DIFF = 16384;
inline constexpr std::uint32_t F_QUANT = 32768;
inline constexpr std::uint32_t F_LAB = 65536;
inline constexpr std::uint32_t F_OUTLINE = 131072;

// A surface a step samples: one of the document's own, or one the planner
// rendered and shares with the plan.
using SurfaceRef = std::variant<const raster::Surface*, std::shared_ptr<const raster::Surface>>;
const raster::Surface& surface_of(const SurfaceRef& ref);

// Page kinds of a step's layer texture (they key the page cache with the owner).
inline constexpr std::uint8_t kPageContent = 0;
inline constexpr std::uint8_t kPageMask = 1;
inline constexpr std::uint8_t kPageStroke = 2;

struct TextureSource {
    SurfaceRef surface;
    doc::LayerId owner = 0;
    std::uint8_t page_kind = kPageContent;
};

// A layer's own mask (borrowed) or a mask the compositor prepared (feathered
// raster mask with the vector mask), with density and the value where the
// mask surface has no tiles.
struct MaskSource {
    SurfaceRef surface;
    bool prepared = false;
    doc::LayerId owner = 0;
    float density = 1;
    float default_value = 1;
};

struct EffectMapRef {
    std::uint64_t fx_layer = 0;
    // Position among the layer's enabled effects; -1 names the layer's shape.
    std::int64_t effect = 0;
    std::uint64_t variant = 0;
    bool operator==(const EffectMapRef&) const = default;
};

using Vec4 = std::array<float, 4>;

struct PlanStep {
    std::optional<EffectMapRef> effect_map;
    std::optional<TextureSource> texture;
    std::optional<MaskSource> mask;
    // Rows of exactly 4096 values.
    std::vector<std::vector<float>> lut;
    std::optional<std::uint32_t> a, b, c, d;
    Vec4 color{0, 0, 0, 0};
    Vec4 p0{}, p1{}, p2{}, p3{}, p4{};
    const doc::DocumentPattern* pattern = nullptr;
    std::optional<geom::Rect> scissor;
    std::uint32_t target = 0;
    float opacity = 1;
    std::int32_t op_kind = 0;
    std::uint32_t flags = 0;
    std::uint8_t gradient = 0;
    PassKind kind = PassKind::Clear;
    std::uint8_t mode = 1;
};

struct FxLayerEntry {
    const doc::Layer* layer = nullptr;
    geom::Rect effect_region;
    geom::Rect paint_bounds;
};

struct GpuPlan {
    std::vector<PlanStep> steps;
    std::vector<FxLayerEntry> fx_layers;
    std::uint32_t slot_count = 0;
    std::uint32_t result = 0;
};

}  // namespace lf::gpu
