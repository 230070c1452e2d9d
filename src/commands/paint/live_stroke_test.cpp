// Symmetry paths, the mirroring of stroke points and live strokes.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/engine_test_util.h"
#include "engine/live_stroke.h"
#include "engine/paint_params.h"
#include "paint/brush_stroke.h"
#include "commands/engine_names.h"

namespace lf::commands {
namespace {

doc::Subpath open_path(std::vector<doc::Knot> knots) { return doc::Subpath{false, std::move(knots), {}}; }

doc::Knot corner(double x, double y) { return doc::Knot::corner({x, y}); }

doc::Knot smooth(double x, double y) { return doc::Knot{{x, y}, {x - 5, y + 3}, {x + 5, y - 3}, true}; }

TEST(SymmetryPath, StraightAndCurvedSegments) {
    EXPECT_EQ(validate_symmetry_path("work", {open_path({corner(0, 0), corner(0, 10)})})->pieces.size(), 1u);
    EXPECT_EQ(validate_symmetry_path("work", {open_path({smooth(0, 0), smooth(20, 10)})})->pieces.size(), 12u);
    EXPECT_EQ(validate_symmetry_path("work", {open_path({corner(1, 1), corner(1, 1)})}).error().message(),
              "symmetry path needs at least one nonzero segment");
}

TEST(SymmetryPath, LimitsOnSizeAndCoordinates) {
    std::vector<doc::Knot> knots;
    for (int i = 0; i <= 86; ++i) knots.push_back(smooth(i * 10.0, (i % 2) * 10.0));
    EXPECT_EQ(validate_symmetry_path("work", {open_path(knots)}).error().message(), "symmetry path is too complex");
    EXPECT_EQ(validate_symmetry_path("work", {open_path({corner(0, 0), corner(2000000, 0)})}).error().message(),
              "symmetry path coordinates must be finite and within canvas limits");
}

TEST(MirrorPoint, ReflectsAcrossTheNearestPiecesLine) {
    const SymmetryPath path{"work", {{0, 0, 0, 10}}};
    const StrokePoint p{10, 0, 16, 0.7f, 5, 6, 7, 0.5f};
    const StrokePoint m = mirror_point(path, p);
    EXPECT_EQ(m, (StrokePoint{-10, 0, 16, 0.7f, 5, 6, 7, 0.5f}));
    EXPECT_EQ(mirror_point(path, {0, 5}), (StrokePoint{0, 5}));
    // Beyond the piece's end: still its infinite line.
    const StrokePoint far = mirror_point(path, {4, 30});
    EXPECT_EQ(far.x, -4);
    EXPECT_EQ(far.y, 30);
    EXPECT_EQ(mirror_point(SymmetryPath{"work", {{1, 1, 1, 1}}}, {3, 4}), (StrokePoint{3, 4}));
    // The nearest piece wins: a horizontal one at y = 100.
    const SymmetryPath two{"work", {{0, 0, 0, 10}, {0, 100, 200, 100}}};
    EXPECT_EQ(mirror_point(two, {50, 80}), (StrokePoint{50, 120}));
}

// ---- live strokes ---------------------------------------------------------------------

using testing::document_with;

constexpr geom::Rect kCanvas{-8, -8, 72, 72};

doc::Layer blank_layer(std::string name) {
    return doc::Layer::create(std::move(name), doc::RasterContent{raster::Surface(color::kRgba8)});
}

// A blank layer with `rect` filled with `colour`.
doc::Layer filled_layer(std::string name, const geom::Rect& rect, const std::array<float, 4>& colour) {
    doc::Layer layer = blank_layer(std::move(name));
    layer.content_as<doc::RasterContent>()->surface.fill_rect(rect, colour);
    return layer;
}

// An engine with one 64 x 64 document whose active layer is `layer`.
doc::LayerId open_with(Engine& e, doc::Layer layer) {
    const doc::LayerId id = layer.id;
    e.add_document(document_with({std::move(layer)}), std::nullopt);
    return id;
}

Json points_json(std::span<const StrokePoint> pts) {
    Json out = Json::array();
    for (const auto& p : pts) out.push_back(Json::array({p.x, p.y, p.pressure}));
    return out;
}

// A wavy line of points from (x0, y) to (x1, y).
std::vector<StrokePoint> line(double x0, double x1, double y, int n) {
    std::vector<StrokePoint> out;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        out.push_back(StrokePoint{x0 + (x1 - x0) * t, y + 3 * std::sin(t * 6), 0, 0.5f + 0.5f * static_cast<float>(t)});
    }
    return out;
}

const raster::Surface& layer_pixels(const doc::Document& d, doc::LayerId id) {
    return d.layer(id)->content_as<doc::RasterContent>()->surface;
}

std::vector<float> pixels(const raster::Surface& s) { return s.read_f32(kCanvas); }

// Empty when the surfaces hold the same pixels over the canvas; else where they first differ.
std::string difference(const raster::Surface& a, const raster::Surface& b) {
    const auto pa = pixels(a), pb = pixels(b);
    const std::size_t ch = a.channel_count();
    const auto w = static_cast<std::size_t>(kCanvas.width());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        if (pa[i] == pb[i]) continue;
        return fmt::format("pixel ({}, {}) channel {}: {} vs {}", kCanvas.x0 + static_cast<int>(i / ch % w),
                           kCanvas.y0 + static_cast<int>(i / ch / w), i % ch, pa[i], pb[i]);
    }
    return {};
}

float alpha_at(const raster::Surface& s, int x, int y) {
    std::array<float, 4> px{};
    s.pixel_f32(x, y, px);
    return px[3];
}

// Every pixel that differs between the two surfaces lies inside `r`.
void expect_changes_inside(const raster::Surface& before, const raster::Surface& after, const geom::Rect& r) {
    const auto a = pixels(before), b = pixels(after);
    const std::size_t ch = before.channel_count();
    const auto w = static_cast<std::size_t>(kCanvas.width());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = kCanvas.x0 + static_cast<int>(i / ch % w);
        const int y = kCanvas.y0 + static_cast<int>(i / ch / w);
        ASSERT_TRUE(r.contains(x, y)) << "pixel (" << x << ", " << y << ") changed outside the reported rectangle";
    }
}

TEST(LiveStroke, FeedsInPiecesPaintLikeOneFeedAndLikeTheWholeStroke) {
    // Out to the right and back: a tail left behind at the turn must be taken back.
    auto pts = line(6, 58, 14, 9);
    for (const auto& p : line(56, 6, 44, 8)) pts.push_back(p);
    struct Case {
        const char* label;
        bool mirrored;
        double smoothing;
    };
    // Heavy smoothing leaves a long unfinished tail on every feed, which the
    // next feed must take back.
    const Case cases[] = {{"plain", false, 0.1}, {"heavy smoothing", false, 0.9}, {"with a symmetry path", true, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const bool mirrored = c.mirrored;
        Engine e;
        const doc::LayerId id = open_with(e, blank_layer("paint"));
        if (mirrored) e.active()->symmetry = SymmetryPath{"work", {{0, 32, 64, 32}}};
        Json params = {{"size", 7},        {"hardness", 0.6},        {"spacing", 0.2},
                       {"seed", 11},       {"color", "#3366cc"},     {"smoothing", c.smoothing}};

        params["points"] = points_json(pts);
        auto whole = begin_live_stroke(e, "paint.stroke", params);
        ASSERT_TRUE(whole) << whole.error().message();
        EXPECT_EQ(whole->mirror_in_use(), mirrored);

        params["points"] = points_json(std::span(pts).first(2));
        auto live = begin_live_stroke(e, "paint.stroke", params);
        ASSERT_TRUE(live) << live.error().message();
        const std::size_t cuts[] = {2, 5, 8, 9, 12, pts.size()};
        for (std::size_t k = 0; k + 1 < std::size(cuts); ++k) {
            const std::size_t cut = cuts[k], end = cuts[k + 1];
            const raster::Surface shown = layer_pixels(*live->working_document(), id);
            const auto redraw = live->feed(std::span(pts).subspan(cut, end - cut));
            ASSERT_TRUE(redraw) << redraw.error().message();
            expect_changes_inside(shown, layer_pixels(*live->working_document(), id), *redraw);
        }
        const raster::Surface& painted = layer_pixels(*live->working_document(), id);
        EXPECT_EQ(difference(painted, layer_pixels(*whole->working_document(), id)), "");
        const geom::Rect reach = painted.content_bounds();
        EXPECT_TRUE(reach.x0 < 8 && reach.x1 > 30 && reach.y0 < 14 && reach.y1 > 40) << reach.x0 << "," << reach.y0
                                                                                     << "," << reach.x1 << "," << reach.y1;

        if (!mirrored) {
            // The same pixels as the whole stroke rendered at once.
            auto settings = brush_settings_from_params(e, params, "paint.stroke");
            ASSERT_TRUE(settings);
            apply_stroke_mode(*settings, params);
            raster::Surface whole_stroke(color::kRgba8);
            paint::render_brush_stroke(whole_stroke, *settings, pts, nullptr, false, 1);
            EXPECT_EQ(difference(painted, whole_stroke), "");
        }
    }
}

TEST(LiveStroke, LeavesTheDocumentAlone) {
    Engine e;
    const doc::LayerId id = open_with(e, testing::pixel_layer("paint", 20, 20, {0, 1, 0, 1}));
    const auto document = e.active()->document;
    const std::uint64_t digest = layer_pixels(*document, id).digest();
    const std::uint64_t revision = e.active()->revision;
    const std::size_t undo_steps = e.active()->history.undo_states.size();

    auto live = begin_live_stroke(e, "paint.stroke", {{"points", points_json(line(4, 40, 20, 6))}, {"size", 9}});
    ASSERT_TRUE(live) << live.error().message();
    // The canvas holding the working document does not let a feed write into it.
    const auto held = live->working_document();
    const std::uint64_t held_digest = layer_pixels(*held, id).digest();
    ASSERT_TRUE(live->feed(line(40, 60, 30, 4)));
    EXPECT_EQ(layer_pixels(*held, id).digest(), held_digest);
    EXPECT_NE(layer_pixels(*live->working_document(), id).digest(), held_digest);

    EXPECT_EQ(e.active()->document, document);
    EXPECT_EQ(layer_pixels(*document, id).digest(), digest);
    EXPECT_EQ(e.active()->revision, revision);
    EXPECT_EQ(e.active()->history.undo_states.size(), undo_steps);
    EXPECT_EQ(e.tools.brush, BrushSettings{});
}

TEST(LiveStroke, MirrorStrokePaintsBothSidesOfTheSymmetryPath) {
    Engine e;
    const doc::LayerId id = open_with(e, blank_layer("paint"));
    e.active()->symmetry = SymmetryPath{"work", {{32, 0, 32, 64}}};
    Json params = {{"points", points_json(line(8, 14, 20, 4))}, {"size", 5}, {"seed", 1}};
    auto live = begin_live_stroke(e, "paint.pencil", params);
    ASSERT_TRUE(live) << live.error().message();
    EXPECT_TRUE(live->mirror_in_use());
    const raster::Surface& s = layer_pixels(*live->working_document(), id);
    EXPECT_GT(alpha_at(s, 11, 20), 0.5f);
    EXPECT_GT(alpha_at(s, 52, 20), 0.5f) << "mirror image across x = 32";
    EXPECT_EQ(alpha_at(s, 32, 20), 0.0f);
    EXPECT_TRUE(live->initial_redraw().contains(52, 20));

    // A stroke lying on the path is its own mirror: painted by the plain path.
    params["points"] = points_json(std::vector<StrokePoint>{{32, 10}, {32, 30}, {32, 50}});
    auto on_line = begin_live_stroke(e, "paint.stroke", params);
    ASSERT_TRUE(on_line);
    EXPECT_FALSE(on_line->mirror_in_use());
    ASSERT_TRUE(on_line->feed(std::vector<StrokePoint>{{32, 60}}));
    EXPECT_FALSE(on_line->mirror_in_use());
}

TEST(LiveStroke, TransparencyLockAndSelectionLimitThePaint) {
    // A layer with locked transparency: opaque grey in x 10..20 only.
    auto locked = filled_layer("locked", {10, 0, 20, 64}, {0.5f, 0.5f, 0.5f, 1});
    locked.locks.transparency = true;
    Engine e;
    e.tools.background = {0, 0, 1, 1};
    const doc::LayerId id = open_with(e, locked);
    const auto stroke = points_json(line(0, 40, 20, 9));

    auto red = begin_live_stroke(e, "paint.stroke", {{"points", stroke}, {"size", 6}, {"color", "#ff0000"}});
    ASSERT_TRUE(red) << red.error().message();
    EXPECT_TRUE(red->transparency_locked());
    const raster::Surface& painted = layer_pixels(*red->working_document(), id);
    EXPECT_EQ(alpha_at(painted, 5, 20), 0.0f) << "transparent pixels stay transparent";
    EXPECT_EQ(alpha_at(painted, 30, 20), 0.0f);
    EXPECT_EQ(painted.pixel_srgb(15, 20), (std::array<float, 4>{1, 0, 0, 1}));

    // Erasing on locked transparency paints the background colour.
    auto erase = begin_live_stroke(e, "paint.stroke", {{"points", stroke}, {"size", 6}, {"erase", true}});
    ASSERT_TRUE(erase);
    EXPECT_EQ(layer_pixels(*erase->working_document(), id).pixel_srgb(15, 20), (std::array<float, 4>{0, 0, 1, 1}));

    // A selection of the left half: nothing lands right of x = 32.
    Engine sel;
    const doc::LayerId sid = open_with(sel, blank_layer("paint"));
    doc::Document d = sel.active()->doc();
    raster::Surface mask(color::kGray8);
    const std::array<float, 1> on{1};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) mask.set_pixel_f32(x, y, on);
    d.selection = mask;
    sel.active()->document = std::make_shared<const doc::Document>(std::move(d));
    auto inside = begin_live_stroke(sel, "paint.stroke", {{"points", points_json(line(4, 60, 20, 12))}, {"size", 8}});
    ASSERT_TRUE(inside);
    const raster::Surface& s = layer_pixels(*inside->working_document(), sid);
    EXPECT_GT(alpha_at(s, 20, 20), 0.5f);
    for (int x = 32; x < 64; ++x) ASSERT_EQ(alpha_at(s, x, 20), 0.0f) << x;
}

TEST(LiveStroke, ChannelTargetsAsTheCommandPaintsThem) {
    Engine e;
    e.tools.background = {1, 1, 1, 1};
    const doc::LayerId id = open_with(e, filled_layer("paint", {0, 0, 64, 64}, {0, 0, 0, 1}));
    doc::Document d = e.active()->doc();
    doc::Channel alpha;
    alpha.name = "Alpha 1";
    d.channels.push_back(alpha);
    e.active()->document = std::make_shared<const doc::Document>(std::move(d));
    const Json stroke = points_json(line(10, 30, 20, 5));
    const auto channel_value = [](const LiveStroke& live) {
        std::array<float, 1> v{};
        live.working_document()->channels[0].surface.pixel_f32(20, 20, v);
        return v[0];
    };

    // Erasing a channel paints the background colour (white: full value).
    auto explicit_target = begin_live_stroke(
        e, "paint.stroke", {{"points", stroke}, {"erase", true}, {"size", 6}, {"target", {{"channel", 0}}}});
    ASSERT_TRUE(explicit_target) << explicit_target.error().message();
    EXPECT_GT(channel_value(*explicit_target), 0.9f);
    EXPECT_EQ(layer_pixels(*explicit_target->working_document(), id), layer_pixels(e.active()->doc(), id));

    // Without `target` the Channels panel decides, as for the command.
    e.active()->channel_view.target = AlphaTarget{0};
    auto from_panel = begin_live_stroke(e, "paint.stroke", {{"points", stroke}, {"size", 6}, {"color", "#ffffff"}});
    ASSERT_TRUE(from_panel) << from_panel.error().message();
    EXPECT_GT(channel_value(*from_panel), 0.9f);
    EXPECT_EQ(layer_pixels(*from_panel->working_document(), id), layer_pixels(e.active()->doc(), id));

    // One colour channel targeted: white paint changes red only.
    e.active()->channel_view.target = ColorTarget{0};
    auto red_only = begin_live_stroke(e, "paint.stroke", {{"points", stroke}, {"size", 6}, {"color", "#ffffff"}});
    ASSERT_TRUE(red_only);
    ASSERT_TRUE(red_only->feed(line(30, 50, 40, 4)));
    const raster::Surface& s = layer_pixels(*red_only->working_document(), id);
    EXPECT_EQ(s.pixel_srgb(20, 20), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(s.pixel_srgb(50, 40)[1], 0.0f);
}

TEST(LiveStroke, PencilAutoEraseStartsOnTheBrushColour) {
    Engine e;
    e.tools.background = {1, 1, 1, 1};
    const doc::LayerId id = open_with(e, filled_layer("red", {0, 10, 64, 30}, {1, 0, 0, 1}));
    const Json on_red = points_json(line(10, 40, 20, 6));
    const Json on_clear = points_json(line(10, 40, 50, 6));
    struct Case {
        Json points;
        bool auto_erase;
        int y;
        std::array<float, 4> expected;
    };
    const Case cases[] = {
        {on_red, true, 20, {1, 1, 1, 1}},
        {on_red, false, 20, {1, 0, 0, 1}},
        {on_clear, true, 50, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        auto live = begin_live_stroke(
            e, "paint.pencil", {{"points", c.points}, {"color", "#ff0000"}, {"autoErase", c.auto_erase}, {"size", 5}});
        ASSERT_TRUE(live) << live.error().message();
        EXPECT_EQ(layer_pixels(*live->working_document(), id).pixel_srgb(25, c.y), c.expected) << c.y << c.auto_erase;
    }
}

TEST(LiveStroke, Refusals) {
    const Json ok_points = {{"points", points_json(line(4, 20, 20, 3))}};
    struct Case {
        const char* label;
        std::function<void(Engine&)> setup;
        std::string id;
        Json params;
        std::string message;
    };
    const Case cases[] = {
        {"other commands", [](Engine& e) { open_with(e, blank_layer("p")); }, "paint.smudge", ok_points,
         "invalid parameters for `paint.smudge`: live strokes are `paint.stroke` or `paint.pencil`"},
        {"no document", [](Engine&) {}, "paint.stroke", ok_points, "no document open"},
        {"group layer", [](Engine& e) { open_with(e, doc::Layer::create("g", doc::GroupContent{})); }, "paint.stroke",
         ok_points, "active layer is a Group layer without a mask"},
        {"points", [](Engine& e) { open_with(e, blank_layer("p")); }, "paint.pencil", Json::object(),
         "invalid parameters for `paint.pencil`: missing `points`"},
        {"brush", [](Engine& e) { open_with(e, blank_layer("p")); }, "paint.stroke",
         {{"points", ok_points["points"]}, {"size", 9000}},
         "invalid parameters for `paint.stroke`: brush size must be finite and at most 5000"},
        {"target", [](Engine& e) { open_with(e, blank_layer("p")); }, "paint.stroke",
         {{"points", ok_points["points"]}, {"target", "quickMask"}}, "not in Quick Mask mode"},
        {"mask", [](Engine& e) { open_with(e, blank_layer("p")); }, "paint.stroke",
         {{"points", ok_points["points"]}, {"target", "mask"}}, "layer has no mask"},
        {"channel", [](Engine& e) { open_with(e, blank_layer("p")); }, "paint.stroke",
         {{"points", ok_points["points"]}, {"target", {{"channel", 3}}}}, "no alpha channel 3 (document has 0)"},
    };
    for (const auto& c : cases) {
        Engine e;
        c.setup(e);
        const auto r = begin_live_stroke(e, c.id, c.params);
        ASSERT_FALSE(r) << c.label;
        EXPECT_EQ(r.error().message(), c.message) << c.label;
    }
}

}  // namespace
}  // namespace lf::commands
