#include "io/flat_convert.h"

#include <algorithm>
#include <span>

#include "cms/builtin.h"
#include "cms/transform.h"
#include "codecs/pixel_layout.h"
#include "io/layout_map.h"
#include "io/reserve.h"

namespace lf::io {

namespace {

// Runs fn(chunk image) over row chunks of about 32 MiB of the source, in order.
template <class Fn>
IoResult<void> for_each_row_chunk(const codecs::ImageBuf& image, Fn&& fn) {
    const std::size_t total = image.pixels.size();
    if (total == 0) return {};
    const std::size_t row_bytes = std::max<std::size_t>(total / std::max<std::uint32_t>(image.height, 1), 1);
    const std::size_t rows = rows_per_32mib(row_bytes);
    const std::size_t chunk_bytes = rows * row_bytes;
    for (std::size_t offset = 0; offset < total;) {
        const std::size_t take = std::min(chunk_bytes, total - offset);
        codecs::Bytes bytes(image.pixels.begin() + static_cast<std::ptrdiff_t>(offset),
                            image.pixels.begin() + static_cast<std::ptrdiff_t>(offset + take));
        offset += take;
        auto chunk = codecs::ImageBuf::from_pixels(image.width, static_cast<std::uint32_t>(take / row_bytes),
                                                   image.model, image.sample, std::move(bytes));
        if (!chunk) return std::unexpected(InterchangeError(chunk.error()));
        if (auto r = fn(*chunk); !r) return r;
    }
    return {};
}

IoResult<codecs::ImageBuf> wrap(const codecs::ImageBuf& like, codecs::ColorModel model, codecs::SampleFormat sample,
                                codecs::Bytes bytes) {
    auto out = codecs::ImageBuf::from_pixels(like.width, like.height, model, sample, std::move(bytes));
    if (!out) return std::unexpected(InterchangeError(out.error()));
    out->metadata = like.metadata;
    return std::move(*out);
}

IoResult<cms::ColorTransform> make_transform(const cms::Profile& source, const cms::Profile& target,
                                             cms::RenderingIntent intent, bool bpc) {
    auto t = cms::ColorTransform::create(source, target, cms::make_transform_flags(intent, bpc));
    if (!t) return std::unexpected(InterchangeError::unsupported(t.error().message()));
    return std::move(*t);
}

// The embedded profile when it parses and is of `space`, else the built-in one.
cms::Profile source_profile(const codecs::ImageBuf& image, const cms::ColorSpace& space, cms::BuiltinProfile fallback) {
    if (image.icc_profile) {
        if (auto p = cms::Profile::parse(*image.icc_profile); p && p->color_space == space) return std::move(*p);
    }
    return *cms::Profile::builtin(fallback);
}

template <class Fn>
IoResult<codecs::Bytes> convert_chunks(const codecs::ImageBuf& image, codecs::ColorModel out_model,
                                       codecs::SampleFormat out_sample, Fn&& per_chunk) {
    codecs::Bytes out;
    if (auto r = reserve_exact(out, checked_product({image.width, image.height, codecs::channels(out_model),
                                                     codecs::sample_bytes(out_sample)}));
        !r)
        return std::unexpected(r.error());
    try {
        auto done = for_each_row_chunk(image, [&](const codecs::ImageBuf& chunk) -> IoResult<void> {
            std::vector<float> values = per_chunk(chunk);
            const codecs::Bytes bytes = codecs::f32_to_sample_bytes(values, out_sample);
            auto checked = codecs::ImageBuf::from_pixels(chunk.width, chunk.height, out_model, out_sample, bytes);
            if (!checked) return std::unexpected(InterchangeError(checked.error()));
            out.insert(out.end(), bytes.begin(), bytes.end());
            return {};
        });
        if (!done) return std::unexpected(done.error());
    } catch (const std::bad_alloc&) {
        return std::unexpected(not_enough_memory(out.capacity()));
    }
    return out;
}

}  // namespace

IoResult<codecs::ImageBuf> composite_over_white(const codecs::ImageBuf& image) {
    const codecs::ColorModel out_model = without_alpha(image.model);
    const unsigned in_ch = codecs::channels(image.model);
    const unsigned out_ch = codecs::channels(out_model);
    const float paper = codecs::family(image.model) == 2 ? 0.0f : 1.0f;
    auto bytes = convert_chunks(image, out_model, image.sample, [&](const codecs::ImageBuf& chunk) {
        const std::vector<float> in = chunk.samples_f32();
        const std::size_t pixels = in.size() / in_ch;
        std::vector<float> out(pixels * out_ch);
        for (std::size_t i = 0; i < pixels; ++i) {
            const float* p = &in[i * in_ch];
            float a = p[in_ch - 1];
            a = a < 0 ? 0 : (a > 1 ? 1 : a);
            if (a != a) a = 0;
            for (unsigned c = 0; c < out_ch; ++c) out[i * out_ch + c] = p[c] * a + (1 - a) * paper;
        }
        return out;
    });
    if (!bytes) return std::unexpected(bytes.error());
    auto out = wrap(image, out_model, image.sample, std::move(*bytes));
    if (out) out->icc_profile = image.icc_profile;
    return out;
}

IoResult<codecs::ImageBuf> cmyk_to_srgb(const codecs::ImageBuf& image) {
    const cms::Profile source = source_profile(image, cms::ColorSpace::Cmyk, cms::BuiltinProfile::CoatedCmyk);
    const auto& srgb = cms::Profile::builtin(cms::BuiltinProfile::Srgb);
    auto transform = make_transform(source, *srgb, cms::RenderingIntent::RelativeColorimetric, true);
    if (!transform) return std::unexpected(transform.error());
    const bool alpha = codecs::has_alpha(image.model);
    const codecs::ColorModel out_model = alpha ? codecs::ColorModel::Rgba : codecs::ColorModel::Rgb;
    const codecs::SampleFormat out_sample =
        image.sample == codecs::SampleFormat::F16 ? codecs::SampleFormat::F32 : image.sample;
    const std::size_t in_stride = alpha ? 5 : 4, out_stride = alpha ? 4 : 3;
    auto bytes = convert_chunks(image, out_model, out_sample, [&](const codecs::ImageBuf& chunk) {
        const std::vector<float> in = chunk.samples_f32();
        std::vector<float> out(in.size() / in_stride * out_stride);
        transform->apply(in, in_stride, out, out_stride, true);
        return out;
    });
    if (!bytes) return std::unexpected(bytes.error());
    auto out = wrap(image, out_model, out_sample, std::move(*bytes));
    if (out) {
        const auto icc = srgb->icc_bytes();
        out->icc_profile = codecs::Bytes(icc->begin(), icc->end());
    }
    return out;
}

IoResult<std::optional<codecs::ImageBuf>> flat_export_color_profile(const codecs::ImageBuf& image,
                                                                    const cms::Profile& target,
                                                                    cms::RenderingIntent intent,
                                                                    bool black_point_compensation,
                                                                    codecs::SampleFormat output) {
    if (image.model != codecs::ColorModel::Rgb && image.model != codecs::ColorModel::Rgba) return std::nullopt;
    const cms::Profile source = source_profile(image, cms::ColorSpace::Rgb, cms::BuiltinProfile::Srgb);
    if (source.matches(target)) return std::nullopt;
    auto transform = make_transform(source, target, intent, black_point_compensation);
    if (!transform) return std::unexpected(transform.error());
    const std::size_t stride = codecs::channels(image.model);
    auto bytes = convert_chunks(image, image.model, output, [&](const codecs::ImageBuf& chunk) {
        std::vector<float> values = chunk.samples_f32();
        transform->apply_in_place(values, stride);
        return values;
    });
    if (!bytes) return std::unexpected(bytes.error());
    auto out = wrap(image, image.model, output, std::move(*bytes));
    if (!out) return std::unexpected(out.error());
    return std::optional<codecs::ImageBuf>(std::move(*out));
}

}  // namespace lf::io
