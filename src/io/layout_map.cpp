#include "io/layout_map.h"

namespace lf::io {

color::ColorMode mode_of(codecs::ColorModel model) {
    switch (codecs::family(model)) {
        case 0: return color::ColorMode::Grayscale;
        case 1: return color::ColorMode::Rgb;
        default: return color::ColorMode::Cmyk;
    }
}

codecs::ColorModel with_alpha(codecs::ColorModel model) {
    return static_cast<codecs::ColorModel>(codecs::family(model) * 2 + 1);
}

codecs::ColorModel without_alpha(codecs::ColorModel model) {
    return static_cast<codecs::ColorModel>(codecs::family(model) * 2);
}

color::SampleType depth_of(codecs::SampleFormat sample) {
    switch (sample) {
        case codecs::SampleFormat::U8: return color::SampleType::U8;
        case codecs::SampleFormat::U16: return color::SampleType::U16;
        default: return color::SampleType::F32;
    }
}

codecs::SampleFormat sample_of(color::SampleType depth) {
    switch (depth) {
        case color::SampleType::U8: return codecs::SampleFormat::U8;
        case color::SampleType::U16: return codecs::SampleFormat::U16;
        default: return codecs::SampleFormat::F32;
    }
}

}  // namespace lf::io
