#pragma once
// A finished plan against the compositor's limits, and the bytes of layer
// pages a refresh of a rectangle would upload.

#include <cstdint>

#include "doc/document.h"
#include "gpu/planner.h"

namespace lf::gpu {

// What the planner's checks read of a compositor created on a device.
struct CompositorLimits {
    bool float_map_targets = true;       // the device renders float effect maps
    std::int32_t texture_limit = 8192;   // largest effect map built in one piece
    std::int32_t max_texture_size = 8192;
    std::int32_t page_size = 2048;
};

// Success, or the note of the first limit the plan exceeds.
Planned<void> check_plan_limits(const CompositorLimits& limits, const doc::Document& document, const GpuPlan& plan);

// gpu_plan_notes, then check_plan_limits with that plan.
Planned<void> gpu_compose_check(const CompositorLimits& limits, const doc::Document& document);

// Bytes of the layer pages a composite of `rect` uploads: each source (owner
// layer and page kind) once, its stored tiles inside the page cover of the
// rectangle at its texel size. 0 when the document cannot be planned.
std::uint64_t estimate_gpu_memory(std::int32_t page_size, const doc::Document& document, const geom::Rect& rect);

}  // namespace lf::gpu
