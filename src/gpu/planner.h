#pragma once
// The composition planner: a document becomes a GpuPlan of passes over
// accumulator slots that reproduces the CPU compositor, or a note that sends
// the document to the CPU compositor instead. Every table, curve, bound and
// mask comes from the CPU compositor's own functions.
//
// Slot ownership: whoever calls a plan operation hands it one reference of
// the backdrop slot; every step reading a slot consumes one reference, and a
// slot read by several steps is retained once per extra reader first. A slot
// whose count reaches 0 is reused by the very next step (last freed, first
// reused), so slot_count is the largest number of textures live at once.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "color/pixel_format.h"
#include "doc/document.h"
#include "gpu/plan.h"

namespace lf::gpu {

// Why a document composites on the CPU: one English sentence ending in a
// parenthesis that says what happens instead. Never an error for the user.
struct PlanNote {
    std::string text;
    std::string message() const { return text; }
    bool operator==(const PlanNote&) const = default;
};

template <class T>
using Planned = std::expected<T, PlanNote>;

struct PlanBuilder {
    const doc::Document* document = nullptr;
    std::vector<PlanStep> steps;
    std::vector<std::uint32_t> free_slots;
    std::vector<std::uint32_t> refs;
    std::vector<FxLayerEntry> fx_layers;
    bool gamma_flag = false;
    float transfer_gamma = 1.732f;
    geom::Rect region;
    color::SampleType sample = color::SampleType::U8;
    color::ColorMode mode = color::ColorMode::Rgb;
    // Freed slots are handed out again; off, every step gets a slot of its own
    // (the same plan without reuse, which checks read the data flow against).
    bool reuse_slots = true;

    explicit PlanBuilder(const doc::Document& doc);

    // Appends a step writing a newly allocated slot (count 1) and releases
    // one reference of each input a, b, c, d.
    std::uint32_t push(PlanStep step);
    // Appends a step writing `target`, which the caller owns (its count is
    // not touched); inputs are released as in push.
    void push_into(PlanStep step, std::uint32_t target);
    void retain(std::uint32_t slot);
    void release(std::uint32_t slot);
    std::uint32_t slot_count() const { return static_cast<std::uint32_t>(refs.size()); }
};

// The planner entry: the document checks, in order, then the plan.
Planned<GpuPlan> gpu_plan_notes(const doc::Document& document);
// As gpu_plan_notes, with the builder's slot reuse switched as given.
Planned<GpuPlan> gpu_plan_notes(const doc::Document& document, bool reuse_slots);

// The recursive layer checks of layers that only the CPU draws right
// (clipping bases, Stroke Emboss, masks hiding effects, interior blending).
Planned<void> check_effect_blending(const doc::LayerList& layers, std::size_t depth);

// ---- the walk and its parts (planner.cpp) --------------------------------------

Planned<std::uint32_t> plan_layer_stack(PlanBuilder& b, std::span<const doc::Layer* const> layers,
                                        std::uint32_t backdrop);
Planned<std::uint32_t> plan_layer_run(PlanBuilder& b, const doc::Layer& base,
                                      std::span<const doc::Layer* const> clipped, std::uint32_t backdrop);
Planned<std::uint32_t> gpu_layer_plan(PlanBuilder& b, const doc::Layer& layer,
                                      std::span<const doc::Layer* const> clipped, std::uint32_t backdrop);
Planned<std::uint32_t> plan_clipped_layer(PlanBuilder& b, const doc::Layer& layer, std::uint32_t base);
Planned<std::uint32_t> plan_layer_content(PlanBuilder& b, const doc::Layer& layer);
std::optional<MaskSource> layer_mask_binding(const PlanBuilder& b, const doc::Layer& layer);
std::uint32_t clip_result_to_rect(PlanBuilder& b, std::uint32_t backdrop, std::uint32_t result,
                                  const geom::Rect& rect);

// Per-channel weights of a layer's channel restriction in a document of
// `mode`; none when every colour channel blends.
std::optional<Vec4> channel_weights(std::uint32_t excluded_channels, color::ColorMode mode);

// ---- adjustments (adjustment_params.cpp) ------------------------------------------

struct AdjustmentParams {
    std::int32_t op_kind = 0;
    Vec4 p0{}, p1{}, p2{}, p3{};
    std::vector<std::vector<float>> lut;
};

// The kernel parameters of an adjustment. `gamma_flag` and `gamma` are the
// builder's gamma flag and transfer gamma.
AdjustmentParams adjustment_gpu_params(const doc::Adjustment& adjustment, bool gamma_flag, float gamma,
                                       color::SampleType sample);

// The Adjust step over `input`, or the note of an adjustment the GPU does not
// evaluate (Levels or Curves on CMYK or Lab channels, anything in a Lab
// document).
Planned<std::uint32_t> plan_adjustment_step(PlanBuilder& b, const doc::Adjustment& adjustment, std::uint32_t input);

// Four rows of 4096 samples (red, green, blue, alpha) of a gradient fill's
// colour ramp at t = i / 4095; all zero when the ramp has no stops.
std::vector<std::vector<float>> gradient_lut_rows(const doc::GradientFill& gradient);

}  // namespace lf::gpu
