#include "io/new_document.h"

namespace lf::io {

doc::Document new_document(std::string name, std::int32_t width, std::int32_t height, color::ColorMode mode,
                           color::SampleType depth) {
    return doc::Document::new_empty(std::move(name), width, height, mode, depth);
}

doc::Layer new_layer(std::string name, doc::LayerContent content) {
    return doc::Layer::create(std::move(name), std::move(content));
}

}  // namespace lf::io
