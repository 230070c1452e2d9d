// Copying documents: a copy shares its layer nodes and pixel tiles, so taking
// a snapshot of a 1000-layer document must cost microseconds, not a copy of
// the pixels. For scale, the same document with every layer record cloned
// (pixel tiles still shared) and with every tile's bytes copied.

#include <benchmark/benchmark.h>

#include "doc/document.h"

namespace {

using namespace lf;

// A surface with the same pixels in tiles of its own.
raster::Surface copy_pixels(const raster::Surface& s) {
    raster::Surface out = s;
    for (auto& [key, tile] : out.tiles) tile = std::make_shared<raster::Tile>(*tile);
    return out;
}

// 1000 layers: 50 groups of 18 pixel layers each, 50 top-level pixel layers;
// every pixel layer holds four painted 256x256 RGBA8 tiles (256 KiB).
doc::Document make_document() {
    doc::Document d = doc::Document::new_empty("bench", 4096, 4096, color::ColorMode::Rgb, color::SampleType::U8);
    const float px[] = {0.5f, 0.25f, 0.75f, 1.0f};
    raster::Surface base(color::kRgba8);
    base.fill_rect({0, 0, 512, 512}, px);
    for (int g = 0; g < 50; ++g) {
        std::vector<doc::Layer> children;
        for (int i = 0; i < 18; ++i)
            children.push_back(doc::Layer::create("layer", doc::RasterContent{copy_pixels(base)}));
        d.insert_layer(std::nullopt, doc::Layer::create_group("group", doc::LayerList(std::move(children))));
        d.insert_layer(std::nullopt, doc::Layer::create("top", doc::RasterContent{copy_pixels(base)}));
    }
    return d;
}

const doc::Document& document() {
    static const doc::Document d = make_document();
    return d;
}

void BM_SnapshotCopy1000Layers(benchmark::State& state) {
    const doc::Document& d = document();
    for (auto _ : state) {
        doc::Document copy = d;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["layers"] = static_cast<double>(d.layer_index_paths().size());
}
BENCHMARK(BM_SnapshotCopy1000Layers)->Unit(benchmark::kMicrosecond);

// Copy, then change one pixel of one nested layer: the path to it and one
// tile are copied, the rest stays shared.
void BM_SnapshotCopyAndEditOneLayer(benchmark::State& state) {
    const doc::Document& d = document();
    const doc::LayerId target = d.layers[80].children()[7].id;
    const float px[] = {1, 0, 0, 1};
    for (auto _ : state) {
        doc::Document copy = d;
        copy.edit_layer(target, [&](doc::Layer& l) {
            l.content_as<doc::RasterContent>()->surface.set_pixel_f32(10, 10, px);
        });
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SnapshotCopyAndEditOneLayer)->Unit(benchmark::kMicrosecond);

doc::LayerList clone_records(const doc::LayerList& list) {
    std::vector<doc::Layer> out;
    for (const doc::Layer& l : list) {
        doc::Layer c = l;
        c.edit_children([](doc::LayerList& ch) { ch = clone_records(ch); });
        out.push_back(std::move(c));
    }
    return doc::LayerList(std::move(out));
}

// Every layer record cloned (what an unshared tree costs), tiles still shared.
void BM_CloneEveryLayerRecord(benchmark::State& state) {
    const doc::Document& d = document();
    for (auto _ : state) {
        doc::Document copy = d;
        copy.layers = clone_records(d.layers);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CloneEveryLayerRecord)->Unit(benchmark::kMicrosecond);

// Every tile's pixels copied as well: what sharing saves.
void BM_CopyEveryPixel(benchmark::State& state) {
    const doc::Document& d = document();
    for (auto _ : state) {
        std::vector<raster::Surface> pixels;
        d.walk([&](const doc::LayerEntry& e) {
            if (const auto* r = e.layer->content_as<doc::RasterContent>()) pixels.push_back(copy_pixels(r->surface));
            return true;
        });
        benchmark::DoNotOptimize(pixels);
    }
}
BENCHMARK(BM_CopyEveryPixel)->Unit(benchmark::kMillisecond);

}  // namespace
