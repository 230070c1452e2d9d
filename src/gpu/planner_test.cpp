#include "gpu/planner.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "doc/effects.h"
#include "doc/path_test_util.h"

namespace lf::gpu {
namespace {

using color::BlendMode;
using color::ColorMode;
using color::SampleType;
using doc::Layer;

doc::Document make_doc(ColorMode mode = ColorMode::Rgb, SampleType depth = SampleType::U8, std::int32_t w = 512,
                       std::int32_t h = 512) {
    return doc::Document::new_empty("doc", w, h, mode, depth);
}

Layer pixels(const geom::Rect& r, std::string name = "pixels") {
    raster::Surface s(color::kRgba8);
    const float v[4] = {1, 0.5f, 0.25f, 1};
    s.fill_rect(r, v);
    return Layer::create(std::move(name), doc::RasterContent{std::move(s)});
}

Layer solid_fill(float alpha = 1) {
    return Layer::create("fill", doc::FillContent{doc::SolidFill{color::Color::rgb(0.2f, 0.4f, 0.6f, alpha)}});
}

Layer adjustment(doc::Adjustment a) { return Layer::create("adj", doc::AdjustmentContent{std::move(a)}); }

Layer group(std::vector<Layer> children, BlendMode mode = BlendMode::PassThrough) {
    Layer g = Layer::create_group("group", doc::LayerList(std::move(children)));
    g.blend = mode;
    return g;
}

const geom::Rect kFull{0, 0, 512, 512};

std::string describe_step(const PlanStep& s) {
    const auto opt = [](const std::optional<std::uint32_t>& v) { return v ? fmt::format("{}", *v) : std::string("-"); };
    std::string out = fmt::format("{} t{} a{} b{} c{} d{} m{} o{} k{} f{} g{} c{} p0{} p1{} p2{} p3{} p4{} lut{}",
                                  static_cast<int>(s.kind), s.target, opt(s.a), opt(s.b), opt(s.c), opt(s.d), s.mode,
                                  s.opacity, s.op_kind, s.flags, s.gradient, fmt::join(s.color, ","),
                                  fmt::join(s.p0, ","), fmt::join(s.p1, ","), fmt::join(s.p2, ","),
                                  fmt::join(s.p3, ","), fmt::join(s.p4, ","), s.lut.size());
    if (s.scissor) out += fmt::format(" s({},{},{},{})", s.scissor->x0, s.scissor->y0, s.scissor->x1, s.scissor->y1);
    if (s.texture) out += fmt::format(" tex{}:{}", s.texture->owner, s.texture->page_kind);
    if (s.mask) out += fmt::format(" mask{}:{}:{}", s.mask->owner, s.mask->density, s.mask->default_value);
    return out;
}

std::vector<PassKind> kinds(const GpuPlan& p) {
    std::vector<PassKind> k;
    for (const auto& s : p.steps) k.push_back(s.kind);
    return k;
}

GpuPlan plan_ok(const doc::Document& d) {
    auto p = gpu_plan_notes(d);
    EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().text);
    return p ? *p : GpuPlan{};
}

const PlanStep* find_kind(const GpuPlan& p, PassKind k) {
    for (const auto& s : p.steps)
        if (s.kind == k) return &s;
    return nullptr;
}

std::size_t count_kind(const GpuPlan& p, PassKind k) {
    const auto all = kinds(p);
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), k));
}

// ---- the plan's shape ---------------------------------------------------------------

TEST(Planner, EmptyDocumentIsOneClear) {
    const GpuPlan p = plan_ok(make_doc());
    EXPECT_EQ(kinds(p), std::vector<PassKind>{PassKind::Clear});
    EXPECT_EQ(p.slot_count, 1u);
    EXPECT_EQ(p.result, 0u);
}

TEST(Planner, TopLevelOpaqueFillHidesWhatIsBelow) {
    doc::Document d = make_doc();
    d.layers.push_back(pixels(kFull, "below"));
    d.layers.push_back(adjustment(doc::Invert{}));
    d.layers.push_back(solid_fill());
    d.layers.push_back(pixels({0, 0, 100, 100}, "above"));
    const GpuPlan p = plan_ok(d);
    for (const auto& s : p.steps)
        if (s.texture) {
            EXPECT_EQ(s.texture->owner, d.layers[3].id);
        }
    EXPECT_EQ(count_kind(p, PassKind::Adjust), 0u);
    const PlanStep* fill = find_kind(p, PassKind::Content);
    ASSERT_TRUE(fill);
    EXPECT_FLOAT_EQ(fill->color[2], 0.6f);
    // A fill that is not opaque hides nothing.
    d.layers.edit(2, [](Layer& l) { l.opacity = 0.99f; });
    EXPECT_EQ(count_kind(plan_ok(d), PassKind::Adjust), 1u);
}

TEST(Planner, SameDocumentGivesIdenticalPlans) {
    doc::Document d = make_doc();
    d.layers.push_back(pixels(kFull));
    d.layers.push_back(group({pixels({10, 10, 50, 50}), adjustment(doc::Posterize{5})}));
    d.layers.push_back(adjustment(doc::Curves{}));
    const GpuPlan a = plan_ok(d), b = plan_ok(d);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (std::size_t i = 0; i < a.steps.size(); ++i) EXPECT_EQ(describe_step(a.steps[i]), describe_step(b.steps[i]));
    EXPECT_EQ(a.slot_count, b.slot_count);
    EXPECT_EQ(a.result, b.result);
}

TEST(Planner, ClippingRuns) {
    doc::Document d = make_doc();
    Layer bottom_clipped = pixels(kFull, "clipped at the bottom");
    bottom_clipped.clipped = true;
    d.layers.push_back(bottom_clipped);
    Layer base = pixels(kFull, "base");
    d.layers.push_back(base);
    Layer clip = pixels(kFull, "clip");
    clip.clipped = true;
    d.layers.push_back(clip);
    const GpuPlan p = plan_ok(d);
    // The bottom layer is drawn as an ordinary layer, the clipped one atop its base.
    EXPECT_EQ(kinds(p), (std::vector<PassKind>{PassKind::Clear, PassKind::Content, PassKind::Blend, PassKind::Content,
                                               PassKind::Content, PassKind::Atop, PassKind::Blend}));
    // An invisible base hides the layers clipped to it.
    d.layers.edit(1, [](Layer& l) { l.visible = false; });
    EXPECT_EQ(kinds(plan_ok(d)), (std::vector<PassKind>{PassKind::Clear, PassKind::Content, PassKind::Blend}));
}

TEST(Planner, Artboards) {
    const auto board = [](geom::Rect rect, doc::ArtboardBackground bg) {
        Layer g = group({pixels({0, 0, 512, 512})}, BlendMode::Normal);
        g.edit_children([](doc::LayerList&) {});
        std::get<doc::GroupContent>(g.content).artboard = doc::Artboard{rect, bg, ""};
        return g;
    };
    {
        doc::Document d = make_doc();
        d.layers.push_back(board({600, 0, 700, 100}, doc::BackgroundWhite{}));
        EXPECT_EQ(kinds(plan_ok(d)), std::vector<PassKind>{PassKind::Clear});
    }
    {
        doc::Document d = make_doc();
        d.layers.push_back(board({100, 100, 700, 300}, doc::BackgroundWhite{}));
        const GpuPlan p = plan_ok(d);
        const PlanStep& first = p.steps[1];
        EXPECT_EQ(first.kind, PassKind::Content);
        EXPECT_EQ(first.color, (Vec4{1, 1, 1, 1}));
        const PlanStep& last = p.steps.back();
        EXPECT_EQ(last.kind, PassKind::CopyRect);
        EXPECT_EQ(last.scissor, (geom::Rect{100, 100, 512, 300}));
    }
    {
        doc::Document d = make_doc();
        d.layers.push_back(board({100, 100, 300, 300}, doc::BackgroundTransparent{}));
        const GpuPlan p = plan_ok(d);
        for (const auto& s : p.steps) EXPECT_FALSE(s.kind == PassKind::Content && !s.texture && s.color[3] > 0);
        EXPECT_EQ(p.steps.back().kind, PassKind::CopyRect);
    }
}

TEST(Planner, PassThroughGroups) {
    struct Case {
        BlendMode mode;
        float opacity, fill;
        bool mask;
        std::size_t lerps, clears;
    };
    for (const Case c : {Case{BlendMode::PassThrough, 1, 1, false, 0, 1}, Case{BlendMode::PassThrough, 0.5f, 1, false, 1, 1},
                         Case{BlendMode::PassThrough, 1, 1, true, 1, 1}, Case{BlendMode::PassThrough, 1, 0.5f, false, 0, 2},
                         Case{BlendMode::Normal, 1, 1, false, 0, 2}}) {
        doc::Document d = make_doc();
        Layer g = group({pixels(kFull)}, c.mode);
        g.opacity = c.opacity;
        g.fill_opacity = c.fill;
        if (c.mask) g.mask = doc::LayerMask::reveal_all();
        d.layers.push_back(g);
        const GpuPlan p = plan_ok(d);
        EXPECT_EQ(count_kind(p, PassKind::Lerp), c.lerps) << static_cast<int>(c.mode) << " " << c.opacity;
        EXPECT_EQ(count_kind(p, PassKind::Clear), c.clears) << static_cast<int>(c.mode) << " " << c.fill;
        if (c.lerps) {
            EXPECT_FLOAT_EQ(find_kind(p, PassKind::Lerp)->opacity, c.opacity);
        }
    }
}

TEST(Planner, PassThroughGroupWithClippedLayers) {
    doc::Document d = make_doc();
    d.layers.push_back(group({pixels(kFull)}));
    Layer clip = pixels(kFull, "clip");
    clip.clipped = true;
    d.layers.push_back(clip);
    const GpuPlan p = plan_ok(d);
    EXPECT_EQ(p.steps.back().kind, PassKind::Lerp);
    EXPECT_EQ(p.steps.back().flags, F_ADD_DIFF);
    // An adjustment inside such a group cannot be planned.
    d.layers.edit(0, [](Layer& g) { g.edit_children([](doc::LayerList& c) { c.push_back(adjustment(doc::Invert{})); }); });
    auto refused = gpu_plan_notes(d);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text,
              "adjustment in a pass-through group that layers are clipped to (composited on the CPU)");
}

TEST(Planner, AdjustmentQuantisingBySampleType) {
    struct Case {
        SampleType depth;
        std::optional<float> steps;
    };
    for (const Case c : {Case{SampleType::U8, 255.0f}, Case{SampleType::U16, 32768.0f}, Case{SampleType::F32, {}}}) {
        doc::Document d = make_doc(ColorMode::Rgb, c.depth);
        d.layers.push_back(pixels(kFull));
        d.layers.push_back(adjustment(doc::Invert{}));
        const GpuPlan p = plan_ok(d);
        const PlanStep& last = p.steps.back();
        if (c.steps) {
            EXPECT_EQ(last.kind, PassKind::Lerp);
            EXPECT_EQ(last.flags, F_QUANT);
            EXPECT_EQ(last.p0[0], *c.steps);
        } else {
            EXPECT_EQ(last.kind, PassKind::AdjMix);
        }
    }
}

TEST(Planner, ChannelRestrictionsByMode) {
    struct Case {
        ColorMode mode;
        std::uint32_t bits;
        std::optional<Vec4> weights;
    };
    for (const Case c : {Case{ColorMode::Rgb, 2, Vec4{1, 0, 1, 1}}, Case{ColorMode::Rgb, 5, Vec4{0, 1, 0, 1}},
                         Case{ColorMode::Rgb, 8, {}}, Case{ColorMode::Grayscale, 1, Vec4{0, 0, 0, 1}},
                         Case{ColorMode::Duotone, 2, {}}, Case{ColorMode::Lab, 2, {}}, Case{ColorMode::Cmyk, 1, {}}}) {
        doc::Document d = make_doc(c.mode);
        Layer l = pixels(kFull);
        l.excluded_channels = c.bits;
        d.layers.push_back(l);
        const GpuPlan p = plan_ok(d);
        const PlanStep* lerp = find_kind(p, PassKind::Lerp);
        ASSERT_EQ(lerp != nullptr, c.weights.has_value()) << static_cast<int>(c.mode) << " " << c.bits;
        if (lerp) {
            EXPECT_EQ(lerp->flags, F_CHANNELS);
            EXPECT_EQ(lerp->p0, *c.weights);
        }
    }
}

TEST(Planner, BlendIf) {
    doc::BlendIf narrowed;
    narrowed.set_channel(0, std::array<std::uint8_t, 8>{10, 10, 255, 255, 0, 0, 255, 255});
    for (const ColorMode mode : {ColorMode::Rgb, ColorMode::Grayscale, ColorMode::Duotone, ColorMode::Lab}) {
        doc::Document d = make_doc(mode);
        Layer l = pixels(kFull, "Sky");
        l.blend_if.set_channel(0, doc::BlendIfEntry{});  // neutral
        d.layers.push_back(l);
        EXPECT_TRUE(gpu_plan_notes(d).has_value());
        d.layers.edit(0, [&](Layer& x) { x.blend_if = narrowed; });
        const auto r = gpu_plan_notes(d);
        if (mode == ColorMode::Lab) {
            EXPECT_TRUE(r.has_value());
        } else {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error().text, "Blend If on `Sky` (composited on the CPU)");
        }
    }
    // An empty base still lets the Blend If of a visible clipped layer refuse.
    doc::Document d = make_doc();
    d.layers.push_back(pixels({0, 0, 0, 0}, "empty"));
    Layer clip = pixels(kFull, "clip");
    clip.clipped = true;
    clip.blend_if = narrowed;
    d.layers.push_back(clip);
    ASSERT_FALSE(gpu_plan_notes(d));
    EXPECT_EQ(gpu_plan_notes(d).error().text, "Blend If on `clip` (composited on the CPU)");
    d.layers.edit(1, [](Layer& x) { x.blend_if = {}; });
    EXPECT_EQ(kinds(plan_ok(d)), std::vector<PassKind>{PassKind::Clear});
}

TEST(Planner, SmallLayersAreRestrictedToTheirBounds) {
    struct Case {
        geom::Rect rect;
        bool restricted;
    };
    // Half of the canvas exactly is restricted; one more row is not.
    for (const Case c : {Case{{0, 0, 512, 256}, true}, Case{{0, 0, 512, 257}, false}, Case{{10, 20, 30, 40}, true}}) {
        doc::Document d = make_doc();
        d.layers.push_back(pixels(kFull));
        d.layers.push_back(pixels(c.rect, "small"));
        const GpuPlan p = plan_ok(d);
        const PlanStep& last = p.steps.back();
        if (c.restricted) {
            EXPECT_EQ(last.kind, PassKind::CopyRect);
            EXPECT_EQ(last.scissor, c.rect);
            for (std::size_t i = 3; i < p.steps.size(); ++i) EXPECT_EQ(p.steps[i].scissor, c.rect) << i;
        } else {
            EXPECT_EQ(last.kind, PassKind::Blend);
            EXPECT_FALSE(last.scissor);
        }
    }
}

// ---- notes, in the order they are checked ------------------------------------------

Layer with_effect(Layer l, doc::Effect e) {
    l.effects.items.push_back(std::move(e));
    return l;
}

doc::Effect stroke_emboss() {
    doc::BevelEmboss b;
    b.bevel.style = doc::BevelStyle::StrokeEmboss;
    return b;
}

doc::Effect stroke_at(doc::StrokePosition pos) {
    doc::Stroke s;
    s.stroke.position = pos;
    return s;
}

Layer nested(std::size_t depth, Layer leaf) {
    Layer l = std::move(leaf);
    for (std::size_t i = 0; i < depth; ++i) l = group({l}, BlendMode::Normal);
    return l;
}

TEST(PlannerNotes, EveryNoteInCheckOrder) {
    struct Case {
        std::string what;
        std::function<doc::Document()> make;
        std::string note;
    };
    const auto rgb = [](std::vector<Layer> layers) {
        doc::Document d = make_doc();
        for (auto& l : layers) d.layers.push_back(std::move(l));
        return d;
    };
    const auto clipped = [](Layer l) {
        l.clipped = true;
        return l;
    };
    const std::vector<Case> cases = {
        {"multichannel before anything",
         [] {
             doc::Document d = make_doc(ColorMode::Multichannel);
             return d;
         },
         "Multichannel inks (printed on the CPU)"},
        {"faded base",
         [&] {
             Layer base = pixels(kFull, "Base");
             base.fill_opacity = 0.5f;
             return rgb({base, clipped(pixels(kFull))});
         },
         "layers clipped to `Base` (faded or ungrouped base, composited on the CPU)"},
        {"ungrouped base",
         [&] {
             Layer base = pixels(kFull, "Base");
             base.blend_clipped = false;
             return rgb({base, clipped(pixels(kFull))});
         },
         "layers clipped to `Base` (faded or ungrouped base, composited on the CPU)"},
        {"stroke emboss without a stroke", [&] { return rgb({with_effect(pixels(kFull, "E"), stroke_emboss())}); },
         "Stroke Emboss on `E` (composited on the CPU)"},
        {"stroke emboss with an outside first stroke",
         [&] {
             return rgb({with_effect(with_effect(with_effect(pixels(kFull, "E"), stroke_at(doc::StrokePosition::Outside)),
                                                 stroke_at(doc::StrokePosition::Inside)),
                                     stroke_emboss())});
         },
         "Stroke Emboss on `E` (composited on the CPU)"},
        {"mask hides effects",
         [&] {
             Layer l = with_effect(pixels(kFull, "M"), doc::DropShadow{});
             l.mask = doc::LayerMask::reveal_all();
             l.mask_hides_effects = true;
             return rgb({l});
         },
         "masks of `M` hide its effects (composited on the CPU)"},
        {"interior blending",
         [&] {
             Layer l = with_effect(pixels(kFull, "I"), doc::DropShadow{});
             l.blend_interior = true;
             l.fill_opacity = 0.5f;
             return rgb({l});
         },
         "interior effects of `I` blended as a group (composited on the CPU)"},
        {"stroke emboss is checked before knockout",
         [&] {
             Layer l = with_effect(pixels(kFull, "E"), stroke_emboss());
             l.knockout = doc::Knockout::Deep;
             return rgb({l});
         },
         "Stroke Emboss on `E` (composited on the CPU)"},
        {"knockout nested in a hidden group counts",
         [&] {
             Layer k = pixels(kFull);
             k.knockout = doc::Knockout::Shallow;
             Layer g = group({k});
             g.visible = false;
             return rgb({g});
         },
         "knockout (composited on the CPU)"},
        {"cmyk with a second visible layer",
         [&] {
             doc::Document d = make_doc(ColorMode::Cmyk);
             d.layers.push_back(pixels(kFull));
             d.layers.push_back(group({}));
             return d;
         },
         "CMYK blending (composited in CMYK on the CPU)"},
        {"cmyk layer with effects",
         [&] {
             doc::Document d = make_doc(ColorMode::Cmyk);
             d.layers.push_back(with_effect(pixels(kFull), doc::DropShadow{}));
             return d;
         },
         "CMYK blending (composited in CMYK on the CPU)"},
        {"cmyk gradient fill",
         [&] {
             doc::Document d = make_doc(ColorMode::Cmyk);
             d.layers.push_back(Layer::create("g", doc::FillContent{doc::GradientFill{}}));
             return d;
         },
         "native CMYK gradient fill (composited on the CPU)"},
        {"levels on cmyk channels",
         [&] {
             doc::Levels l;
             l.space = doc::ChannelSpace::Cmyk;
             return rgb({pixels(kFull), adjustment(l)});
         },
         "Levels on CMYK/Lab channels (evaluated on the CPU)"},
        {"curves on lab channels",
         [&] {
             doc::Curves c;
             c.space = doc::ChannelSpace::Lab;
             return rgb({adjustment(c)});
         },
         "Curves on CMYK/Lab channels (evaluated on the CPU)"},
        {"invert in a lab document",
         [&] {
             doc::Document d = make_doc(ColorMode::Lab);
             d.layers.push_back(adjustment(doc::Invert{}));
             return d;
         },
         "Invert on CMYK/Lab channels (evaluated on the CPU)"},
        {"unsupported adjustment in a lab document",
         [&] {
             doc::Document d = make_doc(ColorMode::Lab);
             d.layers.push_back(adjustment(doc::Unsupported{}));
             return d;
         },
         "Adjustment on CMYK/Lab channels (evaluated on the CPU)"},
        {"groups deeper than the checks reach",
         [&] { return rgb({nested(66, with_effect(pixels(kFull, "deep"), stroke_emboss()))}); },
         "groups nested more than 64 deep (composited on the CPU)"},
        {"a faded clipping base deep down",
         [&] {
             Layer base = pixels(kFull, "Base");
             base.fill_opacity = 0.5f;
             Layer inner = group({base, clipped(pixels(kFull))}, BlendMode::Normal);
             return rgb({nested(64, inner)});
         },
         "groups nested more than 64 deep (composited on the CPU)"},
    };
    for (const auto& c : cases) {
        const auto r = gpu_plan_notes(c.make());
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error().text, c.note) << c.what;
    }
}

TEST(PlannerNotes, Acceptances) {
    const auto clipped = [](Layer l) {
        l.clipped = true;
        return l;
    };
    {
        // Hidden knockout, hidden clipped layers, an Inside first stroke, a CMYK document with one layer.
        doc::Document d = make_doc();
        Layer k = pixels(kFull);
        k.knockout = doc::Knockout::Deep;
        k.visible = false;
        d.layers.push_back(k);
        Layer base = pixels(kFull, "Base");
        base.blend_clipped = false;
        d.layers.push_back(base);
        Layer hidden = clipped(pixels(kFull));
        hidden.visible = false;
        d.layers.push_back(hidden);
        EXPECT_TRUE(gpu_plan_notes(d).has_value());
    }
    {
        doc::Document d = make_doc();
        Layer l = with_effect(with_effect(pixels(kFull, "E"), stroke_at(doc::StrokePosition::Inside)), stroke_emboss());
        l.effects.enabled = false;  // the chain itself is not planned here; the check alone passes
        d.layers.push_back(l);
        EXPECT_TRUE(gpu_plan_notes(d).has_value());
    }
    {
        doc::Document d = make_doc(ColorMode::Cmyk);
        d.layers.push_back(pixels(kFull));
        EXPECT_TRUE(gpu_plan_notes(d).has_value());
    }
    {
        // 64 nested groups are still checked and planned.
        doc::Document d = make_doc();
        d.layers.push_back(nested(64, pixels(kFull)));
        EXPECT_TRUE(gpu_plan_notes(d).has_value());
    }
}

// ---- adjustment parameters ------------------------------------------------------------

TEST(AdjustmentParams, ValuesAndClamps) {
    {
        doc::Exposure e;
        e.exposure = 1;
        e.gamma = 0;
        struct Case {
            ColorMode mode;
            SampleType depth;
            float w;
        };
        for (const Case c : {Case{ColorMode::Rgb, SampleType::U8, 2.2f}, Case{ColorMode::Grayscale, SampleType::U8, 1.732f},
                             Case{ColorMode::Rgb, SampleType::F32, 1.0f}}) {
            PlanBuilder b(make_doc(c.mode, c.depth));
            const auto p = adjustment_gpu_params(e, b.gamma_flag, b.transfer_gamma, b.sample);
            EXPECT_EQ(p.op_kind, 6);
            EXPECT_EQ(p.p0, (Vec4{2.0f, 0.0f, 0.01f, c.w}));
        }
    }
    const auto params = [](doc::Adjustment a) { return adjustment_gpu_params(a, false, 1.732f, SampleType::U8); };
    EXPECT_EQ(params(doc::Posterize{1}).p0[0], 2.0f);
    EXPECT_EQ(params(doc::Posterize{300}).p0[0], 255.0f);
    EXPECT_EQ(params(doc::Threshold{0.5f}).p0[0], 128.0f);
    EXPECT_EQ(params(doc::Invert{}).op_kind, 1);
    EXPECT_EQ(params(doc::Unsupported{}).op_kind, 0);
    {
        doc::HueSaturation h;
        h.ranges[2].saturation = 40;
        EXPECT_EQ(params(h).lut.size(), 3u);
        EXPECT_EQ(params(h).p1[0], 1.0f);
        h.colorize = true;
        EXPECT_TRUE(params(h).lut.empty());
        EXPECT_EQ(params(h).p0[3], 1.0f);
    }
    {
        doc::GradientMap g;
        g.stops = {{0.3f, {0.1f, 0.2f, 0.3f}}};
        const auto p = params(g);
        ASSERT_EQ(p.lut.size(), 3u);
        for (std::size_t i : {0u, 2000u, 4095u}) EXPECT_EQ(p.lut[1][i], 0.2f);
        g.stops = {{0.0f, {0, 0, 0}}, {1.0f, {1, 1, 1}}};
        EXPECT_NEAR(params(g).lut[0][2048], 2048.0f / 4095.0f, 1e-6f);
    }
    {
        doc::BrightnessContrast bc{20, 10, false};
        const auto p = params(bc);
        ASSERT_EQ(p.lut.size(), 3u);
        EXPECT_EQ(p.lut[0], p.lut[2]);
        EXPECT_EQ(p.lut[0].size(), 4096u);
    }
    {
        doc::ColorLookup cl;
        std::vector<float> table(24);
        for (std::size_t i = 0; i < 24; ++i) table[i] = static_cast<float>(i) / 23.0f;
        cl.lut = doc::SharedFloats(table);
        cl.size = 2;
        const auto p = params(cl);
        EXPECT_EQ(p.op_kind, 16);
        ASSERT_EQ(p.lut.size(), 1u);
        EXPECT_EQ(p.lut[0][23], 1.0f);
        EXPECT_EQ(p.lut[0][24], 0.0f);
        cl.size = 1;
        EXPECT_EQ(params(cl).op_kind, 0);
        cl.size = 3;  // the table is too short for 3 x 3 x 3
        EXPECT_EQ(params(cl).op_kind, 0);
    }
}

// ---- random layer trees ---------------------------------------------------------------

// For each step, the step that produced each value it reads (its inputs and,
// for a copy into part of a slot, the slot's previous content).
std::vector<std::vector<std::int64_t>> producers(const GpuPlan& p) {
    std::map<std::uint32_t, std::int64_t> last;
    std::vector<std::vector<std::int64_t>> out;
    for (std::size_t i = 0; i < p.steps.size(); ++i) {
        const PlanStep& s = p.steps[i];
        std::vector<std::int64_t> reads;
        for (const auto& in : {s.a, s.b, s.c, s.d}) reads.push_back(in ? (last.contains(*in) ? last[*in] : -2) : -1);
        if (s.kind == PassKind::CopyRect) reads.push_back(last.contains(s.target) ? last[s.target] : -2);
        out.push_back(std::move(reads));
        last[s.target] = static_cast<std::int64_t>(i);
    }
    out.push_back({last.contains(p.result) ? last[p.result] : -2});
    return out;
}

Layer random_layer(std::mt19937& rng, int depth) {
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Layer l;
    const int kind = depth < 3 ? pick(6) : pick(4);
    if (kind == 1 && pick(2)) {
        const double x = pick(300), y = pick(300), w = 5 + pick(200);
        doc::ShapeContent shape;
        shape.path = doc::test::rect_path(x, y, x + w, y + w);
        shape.fill = doc::Fill{doc::SolidFill{color::Color::rgb(0, 1, 0)}};
        if (pick(2)) shape.stroke = doc::ShapeStroke{};
        l = Layer::create("shape", std::move(shape));
    } else if (kind == 0 || kind == 1) {
        const int x = pick(400), y = pick(400);
        l = pixels({x, y, x + 1 + pick(300), y + 1 + pick(300)});
    } else if (kind == 2) {
        static const doc::Adjustment kinds[] = {doc::Invert{}, doc::Posterize{3}, doc::Curves{}, doc::Exposure{},
                                                doc::HueSaturation{}};
        l = adjustment(kinds[pick(5)]);
    } else if (kind == 3) {
        l = solid_fill(pick(2) ? 1.0f : 0.5f);
    } else {
        std::vector<Layer> children;
        const int n = pick(5);
        for (int i = 0; i < n; ++i) children.push_back(random_layer(rng, depth + 1));
        l = group(std::move(children), pick(2) ? BlendMode::PassThrough : BlendMode::Multiply);
        if (pick(3) == 0) {
            l.edit_children([](doc::LayerList&) {});
            if (pick(2)) std::get<doc::GroupContent>(l.content).artboard = doc::Artboard{{50, 50, 300, 400}, doc::BackgroundWhite{}, ""};
        }
    }
    l.visible = pick(8) != 0;
    l.clipped = pick(4) == 0;
    if (pick(4) == 0) l.opacity = 0.5f;
    if (pick(5) == 0) l.mask = doc::LayerMask::reveal_all();
    if (pick(6) == 0) l.excluded_channels = 2;
    if (pick(4) == 0) {
        // Effects of every kind; bevels that the checks refuse (Stroke Emboss) stay out.
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) {
            switch (pick(10)) {
                case 0: l.effects.items.push_back(doc::DropShadow{}); break;
                case 1: l.effects.items.push_back(doc::InnerShadow{}); break;
                case 2: l.effects.items.push_back(doc::OuterGlow{}); break;
                case 3: l.effects.items.push_back(doc::InnerGlow{}); break;
                case 4: l.effects.items.push_back(stroke_at(static_cast<doc::StrokePosition>(pick(3)))); break;
                case 5: l.effects.items.push_back(doc::ColorOverlay{}); break;
                case 6: l.effects.items.push_back(doc::GradientOverlay{}); break;
                case 7: l.effects.items.push_back(doc::Satin{}); break;
                default: {
                    doc::BevelEmboss b;
                    b.bevel.style = static_cast<doc::BevelStyle>(pick(4));
                    l.effects.items.push_back(b);
                }
            }
        }
    }
    if (pick(2)) l.effects.enabled = false;
    return l;
}

TEST(PlannerProperty, RandomTreesKeepSlotsSound) {
    std::mt19937 rng(27);
    int planned = 0;
    for (int round = 0; round < 300; ++round) {
        doc::Document d = make_doc(round % 3 == 0 ? ColorMode::Grayscale : ColorMode::Rgb,
                                   round % 2 ? SampleType::U16 : SampleType::F32);
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) d.layers.push_back(random_layer(rng, 0));
        const auto a = gpu_plan_notes(d);
        const auto again = gpu_plan_notes(d);
        ASSERT_EQ(a.has_value(), again.has_value());
        if (!a) {
            EXPECT_EQ(a.error(), again.error());
            continue;
        }
        ++planned;
        const GpuPlan& p = *a;
        ASSERT_LT(p.result, p.slot_count);
        for (const auto& s : p.steps) {
            ASSERT_LT(s.target, p.slot_count);
            for (const auto& in : {s.a, s.b, s.c, s.d})
                if (in) {
                    ASSERT_LT(*in, p.slot_count);
                }
        }
        ASSERT_EQ(p.steps.size(), again->steps.size());
        for (std::size_t i = 0; i < p.steps.size(); ++i)
            ASSERT_EQ(describe_step(p.steps[i]), describe_step(again->steps[i]));
        // Reusing slots must not change which value any step reads: the same
        // plan with a fresh slot for every step has the same data flow.
        const auto unique = gpu_plan_notes(d, false);
        ASSERT_TRUE(unique.has_value());
        EXPECT_EQ(producers(p), producers(*unique)) << "round " << round;
        for (const auto& reads : producers(p))
            for (auto r : reads) ASSERT_NE(r, -2) << "a slot read before it was written, round " << round;
    }
    EXPECT_GT(planned, 100);
}

}  // namespace
}  // namespace lf::gpu
