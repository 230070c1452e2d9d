#pragma once
// A document holding every layer kind and every document-level record, with
// a few tiles shared between surfaces, for the bundle tests and benchmarks.

#include <cstdint>
#include <vector>

#include "doc/document.h"
#include "format/manifest/text_content_m.h"

namespace lf::format::testing {

inline raster::Surface gradient_surface(color::PixelFormat format, std::int32_t w, std::int32_t h, std::uint8_t seed) {
    raster::Surface s(format);
    const std::size_t bpp = format.bytes_per_pixel();
    for (std::int32_t ty = 0; ty * 256 < h; ++ty)
        for (std::int32_t tx = 0; tx * 256 < w; ++tx) {
            auto bytes = s.tile_mut(tx, ty);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>((i / bpp) * 7 + i % bpp * 31 + seed + tx * 13 + ty * 17);
        }
    return s;
}

inline doc::SharedBytes bytes_of(std::initializer_list<std::uint8_t> v) { return doc::SharedBytes(std::vector<std::uint8_t>(v)); }

inline doc::Document every_kind_document() {
    auto d = doc::Document::new_empty("every kind", 600, 300, color::ColorMode::Rgb, color::SampleType::U8);
    d.icc_profile = bytes_of({1, 2, 3, 4});
    const auto pixels = gradient_surface(color::kRgba8, 600, 300, 1);

    auto raster = doc::Layer::create("pixels", doc::RasterContent{pixels});
    doc::LayerMask mask;
    mask.surface = gradient_surface(color::kGray8, 256, 256, 9);
    mask.density = 0.5f;
    raster.mask = mask;
    raster.psd_blocks.push_back({{'l', 'r', 'F', 'X'}, bytes_of({9, 9})});
    raster.effects.psd_raw = bytes_of({7});
    raster.effects.reference = std::array<double, 2>{3.5, -2};
    raster.opacity = 0.25f;
    const auto raster_id = raster.id;

    // Same pixels as the first layer: its tiles are stored once.
    auto twin = doc::Layer::create("twin", doc::RasterContent{pixels});

    doc::TextContent text;
    text.text = "Hello";
    // As the text engine keeps it: one style run and one paragraph run.
    text = manifest::to_text_content(manifest::text_content_m(text, std::nullopt, std::nullopt),
                                     gradient_surface(color::kRgba8, 100, 40, 3), bytes_of({5, 5, 5}));
    auto text_layer = doc::Layer::create("text", text);

    doc::ShapeContent shape;
    shape.fill = doc::Fill{doc::SolidFill{}};
    shape.cache = gradient_surface(color::kRgba8, 50, 50, 4);
    auto shape_layer = doc::Layer::create("shape", shape);

    doc::SmartContent smart;
    smart.source = doc::SmartEmbedded{"inner.brloom", bytes_of({5, 5, 5})};  // same bytes as the text's psd_raw
    smart.cache = gradient_surface(color::kRgba8, 60, 60, 5);
    doc::LayerMask filter_mask;
    filter_mask.surface = gradient_surface(color::kGray8, 30, 30, 6);
    smart.filter_mask = filter_mask;
    smart.perspective = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto smart_layer = doc::Layer::create("smart", smart);

    doc::SmartContent linked_content;
    linked_content.source = doc::SmartLinked{"/elsewhere/x.psd"};
    auto linked = doc::Layer::create("linked", linked_content);

    auto adjustment = doc::Layer::create("adjust", doc::AdjustmentContent{});
    auto fill = doc::Layer::create("fill", doc::FillContent{});
    fill.fill_cache = doc::FillCache{doc::Fill{}, gradient_surface(color::kRgba8, 40, 40, 7)};
    fill.video = doc::VideoData{{gradient_surface(color::kRgba8, 20, 20, 8)}, doc::VideoFile{"clip.mp4"}, 24, true};

    auto group = doc::Layer::create_group("group", {});
    group.edit_children([&](doc::LayerList& children) {
        children.push_back(text_layer);
        children.push_back(shape_layer);
        children.push_back(std::move(smart_layer));
    });
    std::get<doc::GroupContent>(group.content).divider_blocks.push_back({{'l', 's', 'c', 't'}, bytes_of({0})});
    const auto text_id = text_layer.id;

    d.layers.push_back(std::move(raster));
    d.layers.push_back(std::move(twin));
    d.layers.push_back(std::move(group));
    d.layers.push_back(std::move(linked));
    d.layers.push_back(std::move(adjustment));
    d.layers.push_back(std::move(fill));

    doc::Channel alpha;
    alpha.name = "Alpha 1";
    alpha.surface = gradient_surface(color::kGray8, 300, 10, 11);
    alpha.spot = doc::SpotColor{color::Color::rgb(0, 1, 0), 0.3f};
    d.channels.push_back(alpha);
    doc::Channel quick;
    quick.name = "Quick Mask";
    quick.surface = gradient_surface(color::kGray8, 10, 10, 12);
    d.quick_mask = quick;
    d.selection = gradient_surface(color::kGray8, 10, 300, 13);
    d.guides.horizontal = {10.5f, 20};
    d.guides.vertical = {3};
    d.metadata.xmp = "<x:xmpmeta/>";
    d.metadata.exif = bytes_of({0x45, 0x78});
    d.metadata.psd_resources.push_back({1036, "thumb", bytes_of({1})});
    d.metadata.psd_global_blocks.push_back({{'8', 'B', 'I', 'M'}, {'P', 'a', 't', 't'}, bytes_of({2})});
    d.paths.push_back({"Path 1", {}, bytes_of({3})});
    d.patterns.push_back({"pat-1", "Dots", 16, 16, gradient_surface(color::kRgba8, 16, 16, 100)});

    doc::LayerComp comp;
    comp.id = 4;
    comp.name = "Comp";
    comp.states.push_back({raster_id, false, std::array<std::int32_t, 2>{5, 6}, {}});
    comp.states.push_back({text_id, true, std::nullopt, {}});
    d.layer_comps.push_back(comp);
    d.last_applied_comp = 4;
    d.last_document_state = comp;

    doc::Slice slice;
    slice.id = 1;
    slice.origin = doc::SliceOrigin::Layer;
    slice.layer = text_id;
    d.slices.list.push_back(slice);
    d.variables.defs.push_back({"v", raster_id, doc::VarKind{}});
    return d;
}

}  // namespace lf::format::testing
