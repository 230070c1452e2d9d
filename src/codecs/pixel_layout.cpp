#include "codecs/pixel_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/half.h"

namespace lf::codecs {

namespace {

template <class T>
inline T quantise(float v, float scale) {
    if (!(v == v)) return 0;
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<T>(std::round(v * scale));
}

inline float max_ignoring_nan(float a, float b) {
    if (a != a) return b;
    if (b != b) return a;
    return a > b ? a : b;
}

}  // namespace

Bytes f32_to_sample_bytes(std::span<const float> values, SampleFormat sample) {
    const std::size_t n = values.size();
    Bytes out(n * sample_bytes(sample));
    switch (sample) {
        case SampleFormat::U8:
            for (std::size_t i = 0; i < n; ++i) out[i] = quantise<std::uint8_t>(values[i], 255.0f);
            break;
        case SampleFormat::U16:
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint16_t v = quantise<std::uint16_t>(values[i], 65535.0f);
                std::memcpy(out.data() + 2 * i, &v, 2);
            }
            break;
        case SampleFormat::F16: {
            std::vector<std::uint16_t> h(n);
            floats_to_halves(values.data(), h.data(), n);
            if (n) std::memcpy(out.data(), h.data(), n * 2);
            break;
        }
        case SampleFormat::F32:
            if (n) std::memcpy(out.data(), values.data(), n * 4);
            break;
    }
    return out;
}

ImageBuf convert_pixel_layout(const ImageBuf& image, ColorModel model, SampleFormat sample) {
    if (image.model == model && image.sample == sample) return image;
    ImageBuf out;
    out.width = image.width;
    out.height = image.height;
    out.model = model;
    out.sample = sample;
    out.metadata = image.metadata;
    out.notes = image.notes;
    if (family(image.model) == family(model)) out.icc_profile = image.icc_profile;

    const bool add_alpha = image.sample == sample && !has_alpha(image.model) &&
                           static_cast<int>(model) == static_cast<int>(image.model) + 1;
    if (add_alpha) {
        const std::size_t sb = sample_bytes(sample);
        const std::size_t src_p = channels(image.model) * sb;
        const std::size_t pixels = image.pixels.size() / src_p;
        std::uint8_t opaque[4];
        switch (sample) {
            case SampleFormat::U8: opaque[0] = 0xFF; break;
            case SampleFormat::U16: opaque[0] = 0xFF; opaque[1] = 0xFF; break;
            case SampleFormat::F16: opaque[0] = 0x00; opaque[1] = 0x3C; break;
            case SampleFormat::F32: { const float one = 1.0f; std::memcpy(opaque, &one, 4); break; }
        }
        out.pixels.resize(pixels * (src_p + sb));
        const std::uint8_t* s = image.pixels.data();
        std::uint8_t* d = out.pixels.data();
        for (std::size_t i = 0; i < pixels; ++i) {
            std::memcpy(d, s, src_p);
            std::memcpy(d + src_p, opaque, sb);
            s += src_p;
            d += src_p + sb;
        }
        return out;
    }
    const std::vector<float> src = image.samples_f32();
    if (image.model == model) {
        out.pixels = f32_to_sample_bytes(src, sample);
        return out;
    }
    const std::size_t sc = channels(image.model), dc = channels(model);
    const std::size_t pixels = src.size() / sc;
    std::vector<float> dst(pixels * dc);
    const bool same_family = family(image.model) == family(model);
    const int src_family = family(image.model), dst_family = family(model);
    const std::size_t colour_src = has_alpha(image.model) ? sc - 1 : sc;
    const std::size_t colour_dst = has_alpha(model) ? dc - 1 : dc;
    for (std::size_t i = 0; i < pixels; ++i) {
        const float* s = src.data() + i * sc;
        float* d = dst.data() + i * dc;
        const float alpha = has_alpha(image.model) ? s[sc - 1] : 1.0f;
        if (same_family) {
            for (std::size_t c = 0; c < colour_dst; ++c) d[c] = s[c];
        } else {
            float r, g, b;
            if (src_family == 0) {
                r = g = b = s[0];
            } else if (src_family == 1) {
                r = s[0]; g = s[1]; b = s[2];
            } else {
                const float k = 1.0f - s[3];
                r = (1.0f - s[0]) * k;
                g = (1.0f - s[1]) * k;
                b = (1.0f - s[2]) * k;
            }
            if (dst_family == 0) {
                const float rg = r * 0.2126f + g * 0.7152f;
                d[0] = rg + b * 0.0722f;
            } else if (dst_family == 1) {
                d[0] = r; d[1] = g; d[2] = b;
            } else {
                const float k = 1.0f - max_ignoring_nan(max_ignoring_nan(r, g), b);
                if (k >= 1.0f) {
                    d[0] = 0; d[1] = 0; d[2] = 0; d[3] = 1;
                } else {
                    const float inv = 1.0f - k;
                    d[0] = (1.0f - r - k) / inv;
                    d[1] = (1.0f - g - k) / inv;
                    d[2] = (1.0f - b - k) / inv;
                    d[3] = k;
                }
            }
        }
        (void)colour_src;
        if (has_alpha(model)) d[dc - 1] = alpha;
    }
    out.pixels = f32_to_sample_bytes(dst, sample);
    return out;
}

}  // namespace lf::codecs
