#pragma once
// Random manifest-like documents for the round-trip test and the benchmark.
// Every value generated survives writing and reading (finite floats, blend-if
// ranges that are not all neutral).

#include <bit>
#include <cmath>
#include <random>
#include <string>

#include "records/records_test_types.h"

namespace lf::records::testing {

class RandomRecords {
public:
    explicit RandomRecords(std::uint64_t seed) : rng_(seed) {}

    // Also NaN and infinities among the floats: records the writer must still
    // store as readable numbers.
    bool non_finite = false;

    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    bool coin() { return (rng_() & 1) != 0; }

    float f32() {
        switch (below(4)) {
            case 0: return static_cast<float>(below(2001) - 1000) / 8.0f;
            case 1: return std::uniform_real_distribution<float>(0, 1)(rng_);
            default: {
                float f;
                do f = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
                while (!std::isfinite(f) && !non_finite);
                if (non_finite && below(8) == 0) {
                    static constexpr float specials[] = {NAN, -NAN, INFINITY, -INFINITY};
                    f = specials[below(4)];
                }
                return f;
            }
        }
    }
    double f64() {
        if (coin()) return std::uniform_real_distribution<double>(-1e4, 1e4)(rng_);
        double d;
        do d = std::bit_cast<double>(rng_());
        while (!std::isfinite(d) && !non_finite);
        if (non_finite && below(8) == 0) {
            static constexpr double specials[] = {NAN, -NAN, INFINITY, -INFINITY};
            d = specials[below(4)];
        }
        return d;
    }
    std::string text(int max_len = 12) {
        static const char* pieces[] = {"a", "Z", " ", "\"", "\\", "\t", "\n", "\x01", "/", "\x7f", "\xC3\xA9", "\xE2\x82\xAC",
                                       "\xF0\x9F\x98\x80", "Layer", "0"};
        std::string s;
        const int n = below(max_len + 1);
        for (int i = 0; i < n; ++i) s += pieces[below(static_cast<int>(std::size(pieces)))];
        return s;
    }
    std::string hash() {
        static const char hex[] = "0123456789abcdef";
        std::string s(64, '0');
        for (auto& c : s) c = hex[below(16)];
        return s;
    }

    Color color() {
        return Color{static_cast<color::ColorMode>(below(8)), {f32(), f32(), f32(), f32()}, f32()};
    }
    SurfaceM surface() {
        SurfaceM s{"Rgb/U8/alpha", hash().substr(0, 8), {}};
        const int n = below(8);
        for (int i = 0; i < n; ++i) s.tiles.push_back(hash());
        return s;
    }
    CharStyle char_style() {
        CharStyle c;
        c.font_family = text(8);
        if (coin()) c.postscript_name = text(8);
        c.weight = static_cast<std::uint16_t>(below(65536));
        c.size_pt = f32();
        c.color = color();
        if (coin()) c.leading_pt = f32();
        for (int i = below(3); i > 0; --i) c.features.push_back({text(4), static_cast<std::uint16_t>(below(3))});
        if (coin()) c.style_sheet = static_cast<std::uint32_t>(rng_());
        return c;
    }
    ParagraphStyle paragraph_style() {
        ParagraphStyle p;
        p.align = static_cast<ParagraphAlignment>(below(7));
        p.first_line_indent_pt = f32();
        p.auto_leading = f32();
        p.direction = static_cast<TextDirection>(below(3));
        p.hyphenate = coin();
        if (coin()) p.style_sheet = static_cast<std::uint32_t>(below(100));
        return p;
    }
    Contour contour() {
        if (coin()) return ContourLinear{};
        ContourCustom c{text(6), {}};
        for (int i = below(5); i > 0; --i) c.points.emplace_back(f32(), f32());
        return c;
    }
    Adjustment adjustment() {
        switch (below(3)) {
            case 0: return Invert{};
            case 1: {
                Levels l;
                for (int i = below(4); i > 0; --i) l.channels.push_back({f32(), f32(), f32(), f32(), f32()});
                return l;
            }
            default: return Exposure{f32()};
        }
    }
    ContentM content() {
        switch (below(depth_ < 3 ? 5 : 4)) {
            case 4: {
                GroupContent g{{}, coin()};
                ++depth_;
                for (int i = below(3); i > 0; --i) g.children.push_back(layer());
                --depth_;
                return g;
            }
            case 0: return RasterContent{surface()};
            case 1: return AdjustmentContent{adjustment()};
            case 2: {
                TextContent t{text(40), {}, {}, contour()};
                for (int i = below(4); i > 0; --i) t.runs.push_back({static_cast<std::uint64_t>(rng_()), char_style()});
                for (int i = below(3); i > 0; --i) t.paragraphs.push_back(paragraph_style());
                return t;
            }
            default: return EmptyContent{};
        }
    }
    LayerM layer() {
        LayerM l;
        l.id = rng_();
        l.name = text();
        l.visible = coin();
        l.locks = {coin(), coin(), coin(), coin(), coin()};
        l.opacity = f32();
        if (coin()) l.mask = surface();
        if (coin()) l.bounds = Rect{below(2000) - 1000, -below(100), below(5000), 2147483647};
        l.label = static_cast<LabelColor>(below(8));
        l.content = content();
        for (int i = below(3); i > 0; --i) l.psd_blocks.emplace_back(hash().substr(0, 8), hash());
        if (coin()) l.psd_id = static_cast<std::uint32_t>(rng_());
        l.excluded_channels = coin() ? 0 : static_cast<std::uint32_t>(rng_());
        if (coin()) {
            BlendRange r;
            r.white = {static_cast<std::uint8_t>(below(255)), 255};
            l.blend_if.ranges = {{BlendRange{}, r}, {r, r}};
        }
        l.knockout = static_cast<Knockout>(below(3));
        l.blend_clipped = coin();
        if (coin()) l.reference = std::pair{f64(), f64()};
        return l;
    }
    SmartFilter filter() {
        SmartFilter f{"filter." + text(5), nlohmann::json::object(), {}};
        f.params["radius"] = f64();
        f.params["n"] = below(100) - 50;
        f.params["list"] = {text(3), coin(), nullptr};
        f.attrs[text(4)] = static_cast<std::uint64_t>(rng_());
        return f;
    }
    DocM doc(int layers) {
        DocM d;
        d.id = rng_();
        d.name = text(20);
        d.size = {static_cast<std::uint32_t>(rng_()), static_cast<std::uint32_t>(below(30000))};
        d.resolution_dpi = f32();
        if (coin()) d.icc_profile = hash();
        for (int i = 0; i < layers; ++i) d.layers.push_back(layer());
        for (int i = below(3); i > 0; --i) d.filters.push_back(filter());
        for (int i = below(4); i > 0; --i) d.guides.push_back({f64(), f64()});
        d.slice_kind = static_cast<SliceKind>(below(2));
        d.frames = rng_();
        return d;
    }

private:
    std::mt19937_64 rng_;
    int depth_ = 0;
};

}  // namespace lf::records::testing
