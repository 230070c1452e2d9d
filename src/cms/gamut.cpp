#include "cms/gamut.h"

#include <cmath>

#include "cms/builtin.h"
#include "cms/transform.h"
#include "core/panic.h"
#include "core/parallel.h"

namespace lf::cms {

namespace {

Pipeline as_pipeline(std::vector<Stage> stages, std::size_t in) {
    const std::size_t out = stages_out_channels(stages, in);
    return Pipeline{std::move(stages), in, out};
}

// Grid points per input of the deviation table; empty for no table.
std::vector<std::size_t> table_grid(const ColorSpace& cs) {
    switch (cs.kind) {
        case ColorSpace::Kind::Gray: return {256};
        case ColorSpace::Kind::Cmyk: return {17, 17, 17, 17};
        case ColorSpace::Kind::Unknown: return {};
        case ColorSpace::Kind::Color:
            if (cs.data == 1) return {256};
            if (cs.data == 3) return {33, 33, 33};
            if (cs.data == 4) return {17, 17, 17, 17};
            return {};
        default: return {33, 33, 33};
    }
}

inline float clamp01(float v) {
    const float x = v > 0.0f ? v : 0.0f;
    return x < 1.0f ? x : 1.0f;
}

}  // namespace

IccResult<GamutCheck> GamutCheck::create(const Profile& source, const Profile& destination, float threshold) {
    const Profile& lab = *Profile::builtin(BuiltinProfile::LabD50);
    const RenderingIntent rel = RenderingIntent::RelativeColorimetric;
    const std::size_t in = source.color_space.channels();

    auto to_lab = build_transform_pipeline(source, lab, rel, false);
    if (!to_lab) return fail(std::move(to_lab.error()));
    auto there = build_transform_pipeline(source, destination, rel, false);
    if (!there) return fail(std::move(there.error()));
    auto back = build_transform_pipeline(destination, lab, rel, false);
    if (!back) return fail(std::move(back.error()));
    std::vector<Stage> round = std::move(*there);
    round.emplace_back(stage::Clamp{});
    round.insert(round.end(), std::make_move_iterator(back->begin()), std::make_move_iterator(back->end()));

    GamutCheck g;
    g.to_lab_ = as_pipeline(std::move(*to_lab), in);
    g.round_trip_ = as_pipeline(std::move(round), in);
    g.threshold_ = threshold;

    const std::vector<std::size_t> grid = table_grid(source.color_space);
    if (!grid.empty() && grid.size() <= kMaxPipelineChannels) {
        std::size_t nodes = 1;
        for (std::size_t points : grid) nodes *= points;
        std::vector<float> data(nodes);
        const std::size_t inputs = grid.size();
        // Nodes are independent: the table is the same on any number of threads.
        core::parallel_chunks(nodes, 4096, [&](std::size_t, std::size_t b, std::size_t e) {
            float x[kMaxPipelineChannels] = {};
            for (std::size_t node = b; node < e; ++node) {
                std::size_t rest = node;
                for (std::size_t m = inputs; m-- > 0;) {
                    const std::size_t points = grid[m];
                    const std::size_t k = rest % points;
                    rest /= points;
                    x[m] = points < 2 ? 0.0f : static_cast<float>(k) / static_cast<float>(points - 1);
                }
                data[node] = g.evaluate(std::span<const float>(x, inputs));
            }
        });
        g.table_.emplace(grid, 1, std::move(data));
        g.table_inputs_ = inputs;
    }
    return g;
}

float GamutCheck::evaluate(std::span<const float> colour) const {
    float a[kMaxPipelineChannels] = {}, b[kMaxPipelineChannels] = {};
    to_lab_.eval(colour, std::span<float>(a, to_lab_.out_channels));
    round_trip_.eval(colour, std::span<float>(b, round_trip_.out_channels));
    const float dl = 100.0f * (a[0] - b[0]);
    const float da = 255.0f * (a[1] - b[1]);
    const float db = 255.0f * (a[2] - b[2]);
    return std::sqrt(dl * dl + da * da + db * db);
}

float GamutCheck::deviation(std::span<const float> colour) const {
    if (!table_) {
        float a[kMaxPipelineChannels] = {}, b[kMaxPipelineChannels] = {};
        to_lab_.eval(colour, std::span<float>(a, to_lab_.out_channels));
        round_trip_.eval(colour, std::span<float>(b, round_trip_.out_channels));
        return std::hypot(std::hypot(100.0f * (a[0] - b[0]), 255.0f * (a[1] - b[1])), 255.0f * (a[2] - b[2]));
    }
    if (colour.size() < table_inputs_) panic_index(table_inputs_ - 1, colour.size());
    float x[Clut::kMaxChannels];
    for (std::size_t i = 0; i < table_inputs_; ++i) x[i] = clamp01(colour[i]);
    float out[1];
    table_->eval(std::span<const float>(x, table_inputs_), out);
    return out[0];
}

}  // namespace lf::cms
