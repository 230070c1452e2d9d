#pragma once
// Helpers of the engine tests: driving the engine with JSON as automation
// does, and small documents to run commands on.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"

namespace lf::engine::testing {

// The command's JSON value; a failed command fails the test.
inline Json run(Engine& e, std::string_view id, Json params = Json::object()) {
    auto r = e.execute(id, std::move(params));
    if (!r) {
        ADD_FAILURE() << id << ": " << r.error().message();
        return nullptr;
    }
    if (const auto* v = std::get_if<Json>(&*r)) return *v;
    ADD_FAILURE() << id << " started a job";
    return nullptr;
}

// The display text of the command's error; a success fails the test.
inline std::string error_of(Engine& e, std::string_view id, Json params = Json::object()) {
    auto r = e.execute(id, std::move(params));
    if (r) {
        ADD_FAILURE() << id << " succeeded";
        return {};
    }
    return r.error().message();
}

// A pixel layer of an RGBA8 surface with one opaque pixel at (x, y).
inline doc::Layer pixel_layer(std::string name, std::int32_t x = 0, std::int32_t y = 0,
                              std::array<float, 4> rgba = {1, 0, 0, 1}) {
    raster::Surface s(color::kRgba8);
    s.set_pixel_f32(x, y, rgba);
    return doc::Layer::create(std::move(name), doc::RasterContent{std::move(s)});
}

// A 64 x 64 RGB document with the given layers (bottom first).
inline doc::Document document_with(std::vector<doc::Layer> layers, std::string name = "Doc") {
    doc::Document d = doc::Document::new_empty(std::move(name), 64, 64, color::ColorMode::Rgb, color::SampleType::U8);
    for (auto& l : layers) d.layers.push_back(std::move(l));
    return d;
}

}  // namespace lf::engine::testing
