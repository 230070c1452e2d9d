#include "codecs/image_buf.h"

#include <cstring>
#include <fmt/format.h>

#include "codecs/half.h"

namespace lf::codecs {

std::string_view model_name(ColorModel m) {
    constexpr std::string_view k[] = {"Gray", "GrayA", "Rgb", "Rgba", "Cmyk", "CmykA"};
    return k[static_cast<int>(m)];
}

std::string_view sample_name(SampleFormat s) {
    constexpr std::string_view k[] = {"U8", "U16", "F16", "F32"};
    return k[static_cast<int>(s)];
}

std::uint64_t row_bytes(std::uint64_t width, ColorModel m, SampleFormat s) {
    return width * channels(m) * sample_bytes(s);
}

CodecResult<ImageBuf> ImageBuf::from_pixels(std::uint32_t width, std::uint32_t height, ColorModel model,
                                            SampleFormat sample, Bytes pixels) {
    std::uint64_t expected = 0;
    if (__builtin_mul_overflow(std::uint64_t{width}, std::uint64_t{height}, &expected) ||
        __builtin_mul_overflow(expected, std::uint64_t{channels(model)}, &expected) ||
        __builtin_mul_overflow(expected, std::uint64_t{sample_bytes(sample)}, &expected))
        return std::unexpected(CodecError::invalid("image size overflows usize"));
    if (pixels.size() != expected)
        return std::unexpected(CodecError::invalid(fmt::format("buffer has {} bytes, expected {} for {}x{} {} {}",
                                                               pixels.size(), expected, width, height,
                                                               model_name(model), sample_name(sample))));
    ImageBuf img;
    img.width = width;
    img.height = height;
    img.model = model;
    img.sample = sample;
    img.pixels = std::move(pixels);
    return img;
}

CodecResult<ImageBuf> ImageBuf::from_f16_samples(std::uint32_t width, std::uint32_t height, ColorModel model,
                                                 std::span<const std::uint16_t> samples) {
    Bytes bytes(samples.size() * 2);
    if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
    return from_pixels(width, height, model, SampleFormat::F16, std::move(bytes));
}

CodecResult<ImageBuf> ImageBuf::from_f32_samples(std::uint32_t width, std::uint32_t height, ColorModel model,
                                                 std::span<const float> samples) {
    Bytes bytes(samples.size() * 4);
    if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
    return from_pixels(width, height, model, SampleFormat::F32, std::move(bytes));
}

ImageBuf ImageBuf::with_icc_profile(Bytes profile) && {
    icc_profile = std::move(profile);
    return std::move(*this);
}

float ImageBuf::sample_f32(std::size_t i) const {
    const std::uint8_t* p = pixels.data();
    switch (sample) {
        case SampleFormat::U8: return static_cast<float>(p[i]) / 255.0f;
        case SampleFormat::U16: {
            std::uint16_t v;
            std::memcpy(&v, p + 2 * i, 2);
            return static_cast<float>(v) / 65535.0f;
        }
        case SampleFormat::F16: {
            std::uint16_t v;
            std::memcpy(&v, p + 2 * i, 2);
            return half_to_float(v);
        }
        case SampleFormat::F32: {
            float v;
            std::memcpy(&v, p + 4 * i, 4);
            return v;
        }
    }
    return 0.0f;
}

std::vector<float> ImageBuf::samples_f32() const {
    const std::size_t n = sample_count();
    std::vector<float> out(n);
    const std::uint8_t* p = pixels.data();
    switch (sample) {
        case SampleFormat::U8:
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(p[i]) / 255.0f;
            break;
        case SampleFormat::U16:
            for (std::size_t i = 0; i < n; ++i) {
                std::uint16_t v;
                std::memcpy(&v, p + 2 * i, 2);
                out[i] = static_cast<float>(v) / 65535.0f;
            }
            break;
        case SampleFormat::F16: {
            std::vector<std::uint16_t> h(n);
            if (n) std::memcpy(h.data(), p, n * 2);
            halves_to_floats(h.data(), out.data(), n);
            break;
        }
        case SampleFormat::F32:
            if (n) std::memcpy(out.data(), p, n * 4);
            break;
    }
    return out;
}

}  // namespace lf::codecs
