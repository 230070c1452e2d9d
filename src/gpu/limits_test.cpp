#include "gpu/limits.h"

#include <gtest/gtest.h>

namespace lf::gpu {
namespace {

doc::Layer raster_layer(const geom::Rect& r) {
    raster::Surface s(color::kRgba8);
    const float v[4] = {1, 1, 1, 1};
    s.fill_rect(r, v);
    return doc::Layer::create("pixels", doc::RasterContent{std::move(s)});
}

TEST(EstimateGpuMemory, CountsTilesOncePerSource) {
    doc::Document d = doc::Document::new_empty("d", 1000, 1000, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(raster_layer({0, 0, 1024, 1024}));
    EXPECT_EQ(estimate_gpu_memory(1024, d, d.canvas_rect()), 1024u * 1024u * 4u);
    // A mask stored as 8-bit grey adds one byte a texel.
    doc::LayerMask mask = doc::LayerMask::reveal_all();
    const float half[1] = {0.5f};
    mask.surface.fill_rect({0, 0, 1024, 1024}, half);
    d.layers.edit(0, [&](doc::Layer& l) { l.mask = mask; });
    EXPECT_EQ(estimate_gpu_memory(1024, d, d.canvas_rect()), 1024u * 1024u * 5u);
    // The page cover of a small rectangle holds only the pages it touches.
    EXPECT_EQ(estimate_gpu_memory(256, d, {10, 10, 20, 20}), 256u * 256u * 5u);
    EXPECT_EQ(estimate_gpu_memory(256, d, {-50, -50, -1, -1}), 0u);
}

TEST(EstimateGpuMemory, AMaskReadByTwoStepsCountsOnce) {
    doc::Document d = doc::Document::new_empty("d", 512, 512, color::ColorMode::Rgb, color::SampleType::U8);
    doc::Layer g = doc::Layer::create_group("group", doc::LayerList(std::vector<doc::Layer>{raster_layer({0, 0, 1, 1})}));
    g.blend = color::BlendMode::PassThrough;
    doc::LayerMask mask = doc::LayerMask::reveal_all();
    const float half[1] = {0.5f};
    mask.surface.fill_rect({0, 0, 256, 256}, half);
    g.mask = mask;
    d.layers.push_back(g);
    doc::Layer clip = raster_layer({0, 0, 1, 1});
    clip.clipped = true;
    d.layers.push_back(clip);
    const auto plan = gpu_plan_notes(d);
    ASSERT_TRUE(plan);
    int mask_steps = 0;
    for (const auto& s : plan->steps) mask_steps += s.mask && s.mask->owner == d.layers[0].id;
    EXPECT_EQ(mask_steps, 2);  // the pass-through mix and the isolated copy
    // Mask 256 x 256 x 1, the two raster layers one tile each.
    EXPECT_EQ(estimate_gpu_memory(256, d, d.canvas_rect()), 256u * 256u * (1u + 4u + 4u));
}

TEST(EstimateGpuMemory, SharedSourcesAndFailedPlans) {
    doc::Document d = doc::Document::new_empty("d", 512, 512, color::ColorMode::Rgb, color::SampleType::U16);
    d.layers.push_back(raster_layer({0, 0, 256, 256}));
    EXPECT_EQ(estimate_gpu_memory(256, d, d.canvas_rect()), 256u * 256u * 4u);  // the surface's own 8-bit tiles
    doc::Document m = doc::Document::new_empty("m", 512, 512, color::ColorMode::Multichannel, color::SampleType::U8);
    m.layers.push_back(raster_layer({0, 0, 256, 256}));
    EXPECT_EQ(estimate_gpu_memory(256, m, m.canvas_rect()), 0u);
}

TEST(PlanLimits, PatternSizeAgainstTheTextureLimit) {
    for (const std::uint32_t width : {8192u, 8193u}) {
        doc::Document d = doc::Document::new_empty("d", 64, 64, color::ColorMode::Rgb, color::SampleType::U8);
        doc::DocumentPattern pat;
        pat.id = "p";
        pat.name = "Big";
        pat.width = width;
        pat.height = 1;
        d.patterns.push_back(pat);
        doc::PatternFill fill;
        fill.id = "p";
        fill.name = "Big";
        d.layers.push_back(doc::Layer::create("pattern", doc::FillContent{fill}));
        const CompositorLimits limits{true, 8192, 8192, 2048};
        const auto r = gpu_compose_check(limits, d);
        if (width == 8192) {
            EXPECT_TRUE(r.has_value());
        } else {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error().text, "pattern `Big` larger than the GPU texture limit");
        }
    }
}

}  // namespace
}  // namespace lf::gpu
