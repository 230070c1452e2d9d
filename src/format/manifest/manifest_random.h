#pragma once
// Random whole manifests for round-trip tests and benchmarks: nested groups,
// pixel layers with masks, every layer option, channels, comps, patterns and
// the other document-level records, with the contents, styles and records of
// the part-two generator mixed in. Deterministic per seed; every float finite
// unless `non_finite` is set.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "format/manifest/doc_m.h"
#include "format/manifest/part_two_random.h"

namespace lf::format::manifest::testing {

class ManifestRandom {
public:
    explicit ManifestRandom(std::uint64_t seed) : two_(seed), ids_(seed % 1000 + 1) {}

    PartTwoRandom& two() { return two_; }
    std::size_t below(std::size_t n) { return two_.below(n); }
    bool coin() { return two_.coin(); }
    // Also NaN and infinities among the floats this generator draws itself.
    bool non_finite = false;
    float f32() {
        if (non_finite && below(6) == 0) {
            static constexpr float specials[] = {NAN, -NAN, INFINITY, -INFINITY};
            return specials[below(4)];
        }
        return two_.f32();
    }

    SurfaceM surface() { return two_.surface(); }

    MaskM mask() { return MaskM{surface(), coin(), coin(), f32(), f32()}; }

    EffectsM effects() {
        EffectsM e;
        e.enabled = coin();
        for (std::size_t n = below(3); n-- > 0;) e.items.push_back(two_.effect(below(doc::kEffectKindCount)));
        if (coin()) e.psd_raw = two_.blob_key();
        if (coin()) e.reference = std::pair{two_.f64(), two_.f64()};
        return e;
    }

    doc::BlendIf blend_if() {
        doc::BlendIf b;
        for (std::size_t n = below(5); n-- > 0;) {
            doc::BlendIfEntry e;
            e.this_layer.black = {byte(), byte()};
            e.underlying.white = {byte(), byte()};
            b.ranges.push_back(e);
        }
        // A list of full pairs is not stored and reads back empty.
        if (b.is_default()) b.ranges.clear();
        return b;
    }

    // The options every layer kind has.
    void options(LayerM& l) {
        l.id = ids_++;
        l.name = two_.text();
        l.visible = coin();
        l.locks = {coin(), coin(), coin(), coin(), coin()};
        l.blend = static_cast<color::BlendMode>(below(28));
        l.opacity = f32();
        l.fill_opacity = f32();
        l.clipped = coin();
        if (coin()) l.mask = mask();
        l.effects = effects();
        l.label = static_cast<doc::LabelColor>(below(8));
        for (std::size_t n = below(3); n-- > 0;) l.psd_blocks.push_back({hex8(), two_.blob_key()});
        if (coin()) l.psd_id = static_cast<std::uint32_t>(below(1u << 31));
        if (coin()) l.fill_cache = FillCacheM{two_.fill(below(3)), surface()};
        if (coin()) l.link_group = below(1000);
        if (coin()) l.excluded_channels = static_cast<std::uint32_t>(below(16));
        l.blend_if = blend_if();
        l.knockout = static_cast<doc::Knockout>(below(3));
        l.blend_clipped = coin();
        l.blend_interior = coin();
        l.mask_hides_effects = coin();
        l.vector_mask_hides_effects = coin();
    }

    // A layer of any kind; groups hold up to `depth` further levels.
    LayerM layer(int depth) {
        LayerM l;
        const std::size_t kind = below(depth > 0 ? 7 : 6);
        if (kind >= 2 && kind <= 6) {
            l = two_.layer(kind - 2, 3, 2);
        } else {
            if (coin()) l.vector_mask = doc::VectorMask{two_.path(), coin(), coin(), f32(), f32()};
            if (coin()) l.video = VideoDataM{frames(), coin() ? doc::VideoSource{doc::VideoFile{two_.text()}}
                                                              : doc::VideoSource{doc::VideoBlank{}},
                                             f32(), coin()};
        }
        const auto keep_vector_mask = l.vector_mask;
        const auto keep_video = l.video;
        options(l);
        l.vector_mask = keep_vector_mask;
        l.video = keep_video;
        if (kind == 0) l.content = RasterContentM{surface()};
        if (kind == 1 || (kind == 6 && depth > 0 && coin())) l.content = group(depth - 1);
        return l;
    }

    GroupContentM group(int depth) {
        GroupContentM g;
        for (std::size_t n = below(4); n-- > 0;) g.children.push_back(layer(depth));
        g.expanded = coin();
        if (coin()) {
            doc::ArtboardBackground bg = doc::BackgroundWhite{};
            switch (below(4)) {
                case 1: bg = doc::BackgroundBlack{}; break;
                case 2: bg = doc::BackgroundTransparent{}; break;
                case 3: bg = doc::BackgroundCustom{two_.color()}; break;
                default: break;
            }
            g.artboard = doc::Artboard{rect(), bg, two_.text()};
        }
        for (std::size_t n = below(2); n-- > 0;) g.divider_blocks.push_back({hex8(), two_.blob_key()});
        return g;
    }

    ChannelM channel() {
        ChannelM c{two_.text(), surface(), std::nullopt, two_.color(), f32(),
                   static_cast<doc::ChannelIndicates>(below(2))};
        if (coin()) c.spot = std::pair{two_.color(), f32()};
        return c;
    }

    LayerCompM comp() {
        LayerCompM c{static_cast<std::uint32_t>(below(100)), two_.text(), two_.text(), coin(), coin(), coin(), {}};
        for (std::size_t n = below(4); n-- > 0;) {
            CompStateM s{below(100000), std::nullopt, std::nullopt, std::nullopt};
            if (coin()) s.visible = coin();
            if (coin()) s.position = std::pair{static_cast<std::int32_t>(below(4000)) - 2000, static_cast<std::int32_t>(below(10))};
            if (coin()) s.appearance = CompAppearanceM{static_cast<color::BlendMode>(below(28)), f32(), f32(), effects()};
            c.states.push_back(std::move(s));
        }
        return c;
    }

    // A whole document: `layers` top-level layers, groups nested up to `depth`.
    DocM doc(std::size_t layers, int depth) {
        DocM d = two_.doc(0);
        d.id = ids_++;
        d.name = two_.text();
        d.size = {static_cast<std::uint32_t>(below(100000)), static_cast<std::uint32_t>(below(100000))};
        d.resolution_dpi = f32();
        d.mode = static_cast<color::ColorMode>(below(8));
        d.depth = static_cast<color::SampleType>(below(3));
        if (coin()) d.icc_profile = two_.blob_key();
        for (std::size_t i = 0; i < layers; ++i) d.layers.push_back(layer(depth));
        for (std::size_t n = below(3); n-- > 0;) d.channels.push_back(channel());
        d.guides = {two_.f32_list(4), two_.f32_list(4)};
        if (coin()) d.selection = surface();
        d.global_light = {f32(), f32()};
        if (coin()) d.clipping_path = doc::ClippingPath{two_.text(), f32()};
        if (coin()) d.quick_mask = channel();
        for (std::size_t n = below(3); n-- > 0;)
            d.patterns.push_back({two_.text(), two_.text(), static_cast<std::uint32_t>(below(512)),
                                  static_cast<std::uint32_t>(below(512)), surface()});
        if (coin()) {
            doc::ColorTable t;
            for (std::size_t n = below(5); n-- > 0;) t.colors.push_back({byte(), byte(), byte()});
            if (coin()) t.transparent = byte();
            d.color_table = t;
        }
        if (coin()) {
            DuotoneM duo;
            for (std::size_t n = below(4) + 1; n-- > 0;) duo.inks.push_back({two_.text(), two_.f32s<3>(), two_.curve()});
            if (coin()) duo.psd_raw = std::vector<std::uint8_t>{byte(), byte(), byte()};
            d.duotone = std::move(duo);
        }
        for (std::size_t n = below(3); n-- > 0;) d.layer_comps.push_back(comp());
        if (coin()) d.last_applied_comp = static_cast<std::uint32_t>(below(100));
        if (coin()) d.last_document_state = comp();
        if (coin()) d.timeline = doc::Timeline{f32(), below(1000), below(1000), below(1000), below(1000)};
        d.measurement.scale.pixel_length = two_.f64();
        d.measurement.scale.logical_length = two_.f64();
        d.measurement.scale.units = two_.text();
        for (std::size_t n = below(3); n-- > 0;) {
            doc::CountGroup g;
            g.name = two_.text();
            g.color = two_.color();
            g.marker_size = static_cast<std::uint32_t>(below(11));
            g.visible = coin();
            for (std::size_t k = below(4); k-- > 0;) g.points.push_back({two_.f64(), two_.f64()});
            d.measurement.count_groups.push_back(std::move(g));
        }
        d.measurement.active_count_group = below(4);
        if (coin()) d.measurement.ruler = doc::Ruler{{two_.f64(), two_.f64()}, {two_.f64(), two_.f64()}, std::nullopt};
        for (std::size_t n = below(3); n-- > 0;) {
            doc::Note note;
            note.author = two_.text();
            note.text = two_.text();
            note.color = two_.color();
            note.position = {two_.f64(), two_.f64()};
            note.open = coin();
            note.modified = "20261218043200";
            d.notes.push_back(std::move(note));
        }
        return d;
    }

    Manifest manifest(std::size_t layers, int depth) {
        Manifest m;
        m.document = doc(layers, depth);
        if (coin()) m.thumbnail = "thumb.png";
        if (coin()) m.composite = "composite/preview.png";
        return m;
    }

private:
    PartTwoRandom two_;
    std::uint64_t ids_;

    std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }
    std::string hex8() {
        static const char digits[] = "0123456789abcdef";
        std::string s(8, '0');
        for (char& c : s) c = digits[below(16)];
        return s;
    }
    geom::Rect rect() {
        auto v = [&] { return static_cast<std::int32_t>(below(20000)) - 10000; };
        return {v(), v(), v(), v()};
    }
    std::vector<SurfaceM> frames() {
        std::vector<SurfaceM> f;
        for (std::size_t n = below(3); n-- > 0;) f.push_back(surface());
        return f;
    }
};

}  // namespace lf::format::manifest::testing
