#pragma once
// Random records of the layer contents, layer styles and document-level data
// (adjustments, effects, fills, paths, text, shapes, smart objects, slices,
// variables, metadata), for round-trip tests and benchmarks. Deterministic per
// seed; every float finite.

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/adjustment_json.h"
#include "doc/document_records_json.h"
#include "doc/effects_json.h"
#include "doc/fill_json.h"
#include "doc/path_json.h"
#include "doc/text_json.h"
#include "format/manifest/doc_m.h"
#include "format/manifest/layer_m.h"
#include "format/manifest/metadata_m.h"
#include "format/manifest/named_path_m.h"
#include "format/manifest/shape_content_m.h"
#include "format/manifest/smart_content_m.h"
#include "format/manifest/text_content_m.h"
#include "format/manifest/video_source_json.h"

namespace lf::format::manifest::testing {

class PartTwoRandom {
public:
    explicit PartTwoRandom(std::uint64_t seed) : rng_(seed) {}

    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }
    bool coin() { return (rng_() & 1) != 0; }

    // Mostly ordinary values, sometimes any finite bit pattern.
    float f32() {
        switch (below(4)) {
            case 0: return static_cast<float>(static_cast<int>(below(601)) - 300);
            case 1: return static_cast<float>(below(1'000'001)) / 1'000'000.0f;
            case 2: {
                for (;;) {
                    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
                    if (std::isfinite(f)) return f;
                }
            }
            default: return std::uniform_real_distribution<float>(-1000, 1000)(rng_);
        }
    }
    double f64() {
        if (below(3) == 0) {
            for (;;) {
                const double d = std::bit_cast<double>(static_cast<std::uint64_t>(rng_()));
                if (std::isfinite(d)) return d;
            }
        }
        return std::uniform_real_distribution<double>(-1e4, 1e4)(rng_);
    }
    template <std::size_t N>
    std::array<float, N> f32s() {
        std::array<float, N> a{};
        for (float& f : a) f = f32();
        return a;
    }
    std::vector<float> f32_list(std::size_t max) {
        std::vector<float> v(below(max + 1));
        for (float& f : v) f = f32();
        return v;
    }
    std::string text() {
        static constexpr std::string_view pieces[] = {"a", "Layer", " ", "é", "\"", "\\", "\t", "/", "日本", "\x01", "x"};
        std::string s;
        for (std::size_t n = below(6); n-- > 0;) s += pieces[below(std::size(pieces))];
        return s;
    }
    std::string blob_key() {
        static constexpr char hex[] = "0123456789abcdef";
        std::string s(64, '0');
        for (char& c : s) c = hex[below(16)];
        return s;
    }
    template <class E>
    E pick(std::size_t count) {
        return static_cast<E>(below(count));
    }

    color::Color color() {
        color::Color c;
        c.mode = pick<color::ColorMode>(8);
        c.c = f32s<4>();
        c.alpha = f32();
        return c;
    }
    geom::Affine affine() {
        geom::Affine a;
        for (double& m : a.m) m = f64();
        return a;
    }
    nlohmann::json json(int depth = 0) {
        switch (depth > 2 ? below(4) : below(6)) {
            case 0: return nullptr;
            case 1: return coin();
            case 2: return static_cast<std::int64_t>(below(2000)) - 1000;
            case 3: return text();
            case 4: {
                nlohmann::json a = nlohmann::json::array();
                for (std::size_t n = below(4); n-- > 0;) a.push_back(json(depth + 1));
                return a;
            }
            default: {
                nlohmann::json o = nlohmann::json::object();
                for (std::size_t n = below(4); n-- > 0;) o[text() + std::to_string(n)] = json(depth + 1);
                return o;
            }
        }
    }

    // ---- adjustments -------------------------------------------------------------
    std::vector<doc::CurvePoint> curve() {
        std::vector<doc::CurvePoint> c(below(5));
        for (auto& p : c) p = {f32(), f32()};
        return c;
    }
    doc::LevelsChannel levels_channel() { return {f32(), f32(), f32(), f32(), f32()}; }
    doc::Adjustment adjustment(std::size_t kind) {
        using namespace doc;
        switch (kind % kAdjustmentKindCount) {
            case 0: return BrightnessContrast{f32(), f32(), coin()};
            case 1: return Levels{levels_channel(), {levels_channel(), levels_channel(), levels_channel()},
                                  pick<ChannelSpace>(3), levels_channel()};
            case 2: return Curves{curve(), {curve(), curve(), curve()}, pick<ChannelSpace>(3), curve()};
            case 3: return Exposure{f32(), f32(), f32()};
            case 4: return Vibrance{f32(), f32()};
            case 5: {
                HueSaturation h{f32(), f32(), f32(), coin(), {}};
                for (auto& r : h.ranges) r = {f32(), f32(), f32(), f32s<4>()};
                return h;
            }
            case 6: return ColorBalance{f32s<3>(), f32s<3>(), f32s<3>(), coin()};
            case 7: return BlackWhite{f32s<6>(), coin() ? std::optional<Rgb>(f32s<3>()) : std::nullopt};
            case 8: return PhotoFilter{f32s<3>(), f32(), coin()};
            case 9: {
                ChannelMixer m;
                for (auto& row : m.matrix) row = f32s<4>();
                m.monochrome = coin();
                if (coin()) {
                    CmykMixerMatrix c;
                    for (auto& row : c) row = f32s<5>();
                    m.cmyk = c;
                }
                return m;
            }
            case 10: {
                ColorLookup l{text(), std::nullopt, static_cast<std::uint32_t>(rng_()), coin(), coin()};
                if (coin()) l.lut = SharedFloats(f32_list(40));
                return l;
            }
            case 11: return Invert{};
            case 12: return Posterize{static_cast<std::uint32_t>(rng_())};
            case 13: return Threshold{f32()};
            case 14: {
                GradientMap g;
                g.stops.clear();
                for (std::size_t n = below(5); n-- > 0;) g.stops.push_back({f32(), f32s<3>()});
                g.reverse = coin();
                g.dither = coin();
                for (std::size_t n = below(3); n-- > 0;) g.ink_stops.push_back({f32(), f32s<4>()});
                return g;
            }
            case 15: {
                SelectiveColor s{coin(), {}};
                for (auto& row : s.adjustments) row = f32s<4>();
                return s;
            }
            default: {
                std::vector<std::uint8_t> raw(below(20));
                for (auto& b : raw) b = static_cast<std::uint8_t>(rng_());
                return Unsupported{text(), SharedBytes(std::move(raw))};
            }
        }
    }

    // ---- fills and effects ---------------------------------------------------------
    std::vector<doc::ColorStop> color_stops() {
        std::vector<doc::ColorStop> s(below(4));
        for (auto& st : s) st = {f32(), color()};
        return s;
    }
    std::vector<doc::OpacityStop> opacity_stops() {
        std::vector<doc::OpacityStop> s(below(4));
        for (auto& st : s) st = {f32(), f32()};
        return s;
    }
    doc::Gradient gradient() {
        return {color_stops(), opacity_stops(), pick<doc::GradientStyle>(5), f32(), f32(), coin(), coin(), f32s<2>()};
    }
    doc::Fill fill(std::size_t kind) {
        switch (kind % 3) {
            case 0: return doc::SolidFill{color()};
            case 1: return doc::GradientFill{color_stops(), f32(), f32(), pick<doc::GradientStyle>(5), coin(),
                                             opacity_stops(), f32_list(3), f32s<2>(), coin(), coin()};
            default: return doc::PatternFill{text(), f32(), text(), f32(), coin(), f32s<2>()};
        }
    }
    doc::FxCommon fx_common() { return {coin(), pick<color::BlendMode>(28), f32()}; }
    doc::Contour contour() {
        if (coin()) return doc::LinearContour{};
        return doc::CustomContour{text(), curve()};
    }
    doc::FxPaint paint() {
        switch (below(3)) {
            case 0: return color();
            case 1: return gradient();
            default: return doc::PatternPaint{text(), text(), f32()};
        }
    }
    doc::Shadow shadow() {
        return {fx_common(), color(), f32(), coin(), f32(), f32(), f32(), contour(), coin(), f32(), coin()};
    }
    doc::Glow glow() {
        return {fx_common(), paint(), pick<doc::GlowTechnique>(2), f32(), f32(), contour(), coin(), f32(), f32(),
                f32(), pick<doc::GlowSource>(2)};
    }
    doc::Effect effect(std::size_t kind) {
        using namespace doc;
        switch (kind % kEffectKindCount) {
            case 0: return DropShadow{shadow()};
            case 1: return InnerShadow{shadow()};
            case 2: return OuterGlow{glow()};
            case 3: return InnerGlow{glow()};
            case 4: return Stroke{{fx_common(), f32(), pick<StrokePosition>(3), paint()}};
            case 5: return ColorOverlay{fx_common(), color()};
            case 6: return GradientOverlay{fx_common(), gradient(), coin()};
            case 7: return PatternOverlay{fx_common(), text(), text(), f32(), f32(), coin(), f32s<2>()};
            case 8: return Satin{fx_common(), color(), f32(), f32(), f32(), contour(), coin(), coin()};
            default: {
                Bevel b{coin(), pick<BevelStyle>(5), pick<BevelTechnique>(3), f32(), coin(), f32(), f32(), f32(),
                        f32(), coin(), contour(), fx_common(), color(), fx_common(), color(), std::nullopt,
                        std::nullopt};
                if (coin()) b.contour = BevelContour{contour(), f32(), coin()};
                if (coin()) b.texture = BevelTexture{text(), text(), f32(), f32(), coin(), coin(), f32s<2>()};
                return BevelEmboss{b};
            }
        }
    }

    // ---- paths and shapes ----------------------------------------------------------
    geom::Point point() { return {f64(), f64()}; }
    doc::Path path(std::size_t max_knots = 4) {
        doc::Path p;
        for (std::size_t n = below(3); n-- > 0;) {
            doc::Subpath s{coin(), {}, pick<doc::PathOp>(5)};
            for (std::size_t k = below(max_knots + 1); k-- > 0;) s.knots.push_back({point(), point(), point(), coin()});
            p.subpaths.push_back(std::move(s));
        }
        p.fill_rule = pick<doc::FillRule>(2);
        p.inverted = coin();
        return p;
    }
    std::array<double, 4> f64x4() { return {f64(), f64(), f64(), f64()}; }
    doc::LiveShape live_shape() {
        switch (below(4)) {
            case 0: return doc::LiveRect{f64x4(), f64x4()};
            case 1: return doc::LiveEllipse{f64x4()};
            case 2: return doc::LivePolygon{f64x4(), static_cast<std::uint32_t>(rng_()), f64()};
            default: return doc::LiveLine{{f64(), f64()}, {f64(), f64()}, f64()};
        }
    }
    SurfaceM surface() {
        SurfaceM s;
        s.format = {pick<color::ColorMode>(8), pick<color::SampleType>(3), coin()};
        s.default_pixel = "00ff";
        for (std::size_t n = below(3); n-- > 0;)
            s.tiles.push_back({static_cast<std::int32_t>(below(100)) - 50, static_cast<std::int32_t>(below(100)),
                               blob_key()});
        return s;
    }
    std::optional<SurfaceM> maybe_surface() { return coin() ? std::optional<SurfaceM>(surface()) : std::nullopt; }
    std::optional<std::string> maybe_blob() { return coin() ? std::optional<std::string>(blob_key()) : std::nullopt; }

    ShapeContentM shape() {
        ShapeContentM s;
        if (coin()) s.fill = fill(below(3));
        s.cache = maybe_surface();
        s.psd_raw = maybe_blob();
        s.path = path();
        if (coin()) {
            s.stroke = doc::ShapeStroke{f32(), fill(below(3)), f32(), pick<doc::StrokeAlign>(3),
                                        pick<doc::LineCap>(3), pick<doc::LineJoin>(3), f32(), f32_list(4), f32()};
        }
        if (coin()) s.live = live_shape();
        return s;
    }

    // ---- text --------------------------------------------------------------------------
    doc::CharStyle char_style() {
        doc::CharStyle s;
        s.font_family = text();
        s.font_style = text();
        if (coin()) s.postscript_name = text();
        s.weight = static_cast<std::uint16_t>(rng_());
        s.italic = coin();
        s.size_pt = f32();
        s.color = color();
        s.tracking = f32();
        if (coin()) s.leading_pt = f32();
        s.baseline_shift_pt = f32();
        s.horizontal_scale = f32();
        s.vertical_scale = f32();
        s.underline = coin();
        s.faux_bold = coin();
        s.kerning = pick<doc::KerningMode>(3);
        s.kern = f32();
        s.caps = pick<doc::CapsStyle>(3);
        s.position = pick<doc::ScriptPosition>(3);
        s.ligatures = coin();
        for (std::size_t n = below(3); n-- > 0;) s.features.push_back({text(), static_cast<std::uint16_t>(rng_())});
        for (std::size_t n = below(3); n-- > 0;) s.variations.push_back({text(), f32()});
        if (coin()) s.language = text();
        if (coin()) s.style_sheet = static_cast<std::uint32_t>(rng_());
        return s;
    }
    doc::ParagraphStyle paragraph_style() {
        doc::ParagraphStyle p;
        p.align = pick<doc::ParagraphAlignment>(7);
        p.first_line_indent_pt = f32();
        p.space_after_pt = f32();
        p.auto_leading = f32();
        p.direction = pick<doc::TextDirection>(3);
        p.hyphenate = coin();
        if (coin()) p.style_sheet = static_cast<std::uint32_t>(rng_());
        return p;
    }
    TextContentM text_content(std::size_t runs) {
        TextContentM t;
        for (std::size_t i = 0; i < runs; ++i) {
            const std::string piece = text() + "word ";
            t.text += piece;
            t.runs.push_back({piece.size(), char_style()});
        }
        t.font_family = text();
        t.size_pt = f32();
        t.color = color();
        t.transform = affine();
        t.cache = maybe_surface();
        t.psd_raw = maybe_blob();
        t.paragraphs.push_back({t.text.size(), paragraph_style()});
        if (coin()) t.shape = doc::BoxText{f32(), f32(), f32(), f32()};
        t.orientation = pick<doc::TextOrientation>(2);
        t.antialias = pick<doc::TextAntialias>(7);
        if (coin()) t.warp = doc::TextWarp{text(), f32(), f32(), f32(), coin()};
        if (coin()) t.path = doc::TextPath{{{{{f32(), f32()}, {f32(), f32()}, {f32(), f32()}, {f32(), f32()}}}}, coin(), f32()};
        return t;
    }

    // ---- smart objects -------------------------------------------------------------
    geom::Warp warp() {
        geom::Warp w;
        w.style = pick<geom::WarpStyle>(geom::kWarpStyleCount);
        w.bend = f64();
        w.h_distort = f64();
        w.v_distort = f64();
        w.vertical = coin();
        w.bounds = f64x4();
        if (coin()) {
            geom::BezierMesh m;
            m.us = {0, 1};
            m.vs = {0, 1};
            for (int i = 0; i < 16; ++i) m.points.push_back(point());
            w.mesh = m;
        }
        return w;
    }
    SmartContentM smart(std::size_t filters) {
        SmartContentM s;
        if (coin()) s.source = SmartSourceM{EmbeddedSourceM{text(), blob_key()}};
        else s.source = SmartSourceM{LinkedSourceM{text()}};
        s.transform = affine();
        for (std::size_t i = 0; i < filters; ++i)
            s.smart_filters.push_back({"filter." + text(), doc::JsonValue(json()), pick<color::BlendMode>(28), f32(), coin()});
        s.cache = maybe_surface();
        s.psd_raw = maybe_blob();
        s.filters_enabled = coin();
        if (coin()) s.filter_mask = MaskM{surface(), coin(), coin(), f32(), f32()};
        if (coin()) s.warp = warp();
        if (coin()) s.stack_mode = pick<doc::StackMode>(11);
        if (coin()) {
            std::array<double, 9> m{};
            for (double& d : m) d = f64();
            s.perspective = m;
        }
        return s;
    }

    // ---- document-level records ------------------------------------------------------
    doc::Slices slices() {
        doc::Slices s{text(), {}};
        for (std::size_t n = below(3); n-- > 0;) {
            doc::Slice sl;
            sl.id = static_cast<std::uint32_t>(rng_());
            sl.group_id = static_cast<std::uint32_t>(rng_());
            sl.origin = pick<doc::SliceOrigin>(3);
            if (coin()) sl.layer = rng_();
            sl.name = text();
            sl.rect = {static_cast<std::int32_t>(rng_()), 0, static_cast<std::int32_t>(rng_()), 5};
            sl.kind = pick<doc::SliceKind>(3);
            sl.url = text();
            sl.alt = text();
            sl.cell_text_is_html = coin();
            sl.cell_text = text();
            sl.horizontal_align = static_cast<std::uint32_t>(below(5));
            if (coin()) sl.background = doc::SliceBackground{1, 2, 3, static_cast<std::uint8_t>(rng_())};
            sl.outsets = {static_cast<std::int32_t>(rng_()), -1, 2, 3};
            s.list.push_back(std::move(sl));
        }
        return s;
    }
    doc::Variables variables() {
        doc::Variables v;
        for (std::size_t n = below(4); n-- > 0;) {
            doc::VarKind k;
            switch (below(3)) {
                case 0: k = doc::VarVisibility{}; break;
                case 1: k = doc::VarTextReplacement{}; break;
                default: k = doc::VarPixelReplacement{pick<doc::PixelReplaceMethod>(4), pick<doc::PlacementAnchor>(9), coin()};
            }
            v.defs.push_back({text(), rng_(), k});
        }
        for (std::size_t n = below(3); n-- > 0;) {
            doc::DataSet d{text(), {}};
            for (std::size_t m = below(4); m-- > 0;) {
                switch (below(3)) {
                    case 0: d.values.push_back({text(), doc::VisibilityValue{coin()}}); break;
                    case 1: d.values.push_back({text(), doc::TextValue{text()}}); break;
                    default: d.values.push_back({text(), doc::PixelsValue{text()}});
                }
            }
            v.data_sets.push_back(std::move(d));
        }
        if (coin()) v.active = rng_();
        return v;
    }
    MetadataM metadata() {
        MetadataM m;
        if (coin()) m.xmp = text();
        m.exif = maybe_blob();
        for (std::size_t n = below(3); n-- > 0;)
            m.psd_resources.push_back({static_cast<std::uint16_t>(rng_()), text(), blob_key()});
        for (std::size_t n = below(3); n-- > 0;)
            m.psd_global_blocks.push_back({four_byte_hex({'8', 'B', 'I', 'M'}), "4c756e69", blob_key()});
        return m;
    }
    NamedPathM named_path() { return {text(), path(), maybe_blob()}; }
    doc::TextStyles text_styles() {
        doc::TextStyles s;
        for (std::size_t n = below(3); n-- > 0;)
            s.character.push_back({static_cast<std::uint32_t>(rng_()), text(), doc::JsonValue(object())});
        for (std::size_t n = below(3); n-- > 0;)
            s.paragraph.push_back({static_cast<std::uint32_t>(rng_()), text(), doc::JsonValue(object()),
                                   doc::JsonValue(object())});
        if (coin()) s.basic.para_attrs = doc::JsonValue(object());
        // A stored null is no data: only other values are kept.
        if (coin()) s.psd_raw = doc::JsonValue(object());
        return s;
    }
    nlohmann::json object() {
        nlohmann::json o = nlohmann::json::object();
        for (std::size_t n = below(4); n-- > 0;) o[text() + std::to_string(n)] = json(1);
        return o;
    }

    // ---- inside the document record ---------------------------------------------------
    // A layer of content kind 2..6 (adjustment, fill, text, shape, smart) with a
    // full layer style.
    LayerM layer(std::size_t kind, std::size_t runs = 3, std::size_t filters = 2) {
        LayerM l;
        l.id = rng_() >> 12;
        l.name = text();
        for (std::size_t i = 0; i < doc::kEffectKindCount; ++i) l.effects.items.push_back(effect(i));
        l.effects.psd_raw = maybe_blob();
        if (coin()) l.vector_mask = doc::VectorMask{path(), coin(), coin(), f32(), f32()};
        switch (kind % 5) {
            case 0: l.content = AdjustmentContentM{adjustment(below(doc::kAdjustmentKindCount))}; break;
            case 1: l.content = FillContentM{fill(below(3))}; break;
            case 2: l.content = text_content(runs); break;
            case 3: l.content = shape(); break;
            default: l.content = smart(filters);
        }
        if (coin()) l.video = VideoDataM{{}, coin() ? doc::VideoSource{doc::VideoFile{text()}} : doc::VideoSource{},
                                         f32(), coin()};
        return l;
    }
    DocM doc(std::size_t layers) {
        DocM d;
        for (std::size_t i = 0; i < layers; ++i) d.layers.push_back(layer(i));
        d.metadata = metadata();
        for (std::size_t n = below(3); n-- > 0;) d.paths.push_back(named_path());
        if (coin()) d.work_path = path();
        d.variables = variables();
        d.text_styles = text_styles();
        d.slices = slices();
        return d;
    }

private:
    std::mt19937_64 rng_;
};

}  // namespace lf::format::manifest::testing
