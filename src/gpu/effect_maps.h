#pragma once
// Effect-map plans: one layer effect as the short list of single-channel map
// passes that build its maps from the layer's shape and distance fields,
// mirroring the CPU map builders step by step; with the distance fields it
// asks for, a hash naming the plan and the number of maps it makes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "doc/effects.h"
#include "doc/document.h"
#include "doc/pattern.h"
#include "gpu/plan.h"

namespace lf::gpu {

struct MapNone {
    bool operator==(const MapNone&) const = default;
};
struct MapShape {
    bool operator==(const MapShape&) const = default;
};
struct MapField {
    std::uint8_t kind = 0;
    bool operator==(const MapField&) const = default;
};
struct MapPassRef {
    std::size_t index = 0;
    bool operator==(const MapPassRef&) const = default;
};
using MapInput = std::variant<MapNone, MapShape, MapField, MapPassRef>;

// Temp: a temporary map; Map(slot): the effect's map slot 0 or 1.
struct MapTarget {
    bool temp = true;
    std::uint8_t slot = 0;
    static MapTarget Temp() { return {true, 0}; }
    static MapTarget Map(std::uint8_t s) { return {false, s}; }
    bool operator==(const MapTarget&) const = default;
};

struct FieldRequest {
    std::uint8_t kind = 0;
    std::int32_t radius = 0;
    bool operator==(const FieldRequest&) const = default;
};

struct MapPass {
    MapTarget target;
    const doc::DocumentPattern* pattern = nullptr;
    MapInput a, b, c;
    std::shared_ptr<const std::vector<float>> lut;
    Vec4 p0{}, p1{}, p3{}, p4{};
    std::int32_t reach = 0;
    PassKind kind = PassKind::MFinish;
};

struct EffectMapPlan {
    std::vector<MapPass> passes;
    std::vector<FieldRequest> fields;
    std::uint64_t hash = 0;
    std::uint32_t map_count = 0;
};

// The plan of one effect. `vector_flag` is set for a shape layer not in
// outline mode; the pattern origin places a linked bevel texture.
EffectMapPlan plan_effect_maps(const doc::Effect& effect, float light_angle, float light_altitude, bool vector_flag,
                               std::span<const doc::DocumentPattern> patterns, std::array<double, 2> pattern_origin);

// The largest radius asked for each field kind (at least 0).
std::map<std::uint8_t, std::int32_t> max_reach_by_kind(std::span<const EffectMapPlan> plans);

// How far each pass reads beyond its target pixel, through its inputs.
std::vector<std::int32_t> chain_reach(std::span<const MapPass> passes,
                                      const std::map<std::uint8_t, std::int32_t>& field_reach);

// How far a layer's effect maps reach, plus 2 (2 without any map plan).
std::int32_t effect_reach(const doc::Document& document, const doc::Layer& layer);

// Texture formats of effect-map entries, for their byte counts.
enum class MapTextureFormat : std::uint8_t { R16Float, R32Float, Rgba16Float, Rgba32Float, Other };
struct MapTextureSize {
    std::int32_t width = 0, height = 0;
    MapTextureFormat format = MapTextureFormat::R32Float;
};
// The bytes of an entry's textures plus 4 a stored shape value.
std::uint64_t effect_maps_bytes(std::span<const MapTextureSize> textures, std::size_t shape_values);

}  // namespace lf::gpu
