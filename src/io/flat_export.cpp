#include "io/flat_export.h"

#include <algorithm>

#include <fmt/core.h>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "codecs/encode.h"
#include "codecs/export_notes.h"
#include "codecs/png_codec.h"
#include "compose/chunks.h"
#include "compose/composite.h"
#include "compose/context.h"
#include "core/parallel.h"
#include "doc/duotone.h"
#include "io/export_packing.h"
#include "io/flat_composite.h"
#include "io/flat_convert.h"
#include "io/new_document.h"
#include "io/reserve.h"

namespace lf::io {

namespace {

IoResult<ExportedFile> duotone_road(const doc::Document& document, codecs::ImageFormat format,
                                    const ExportOptions& options) {
    doc::Document copy = document;
    doc::AdjustmentContent content;
    content.adjustment = doc::duotone_gradient_map(*document.duotone);
    copy.layers.push_back(new_layer("Duotone", std::move(content)));
    copy.mode = color::ColorMode::Rgb;
    copy.icc_profile.reset();
    copy.duotone.reset();
    auto exported = export_flat_image(copy, format, options);
    if (!exported) return exported;
    std::erase_if(exported->notes, [](const std::string& n) { return !not_flatten_note(n); });
    exported->notes.push_back(fmt::format("Duotone ({} inks) written as RGB", document.duotone->inks.size()));
    return exported;
}

IoResult<ExportedFile> palette_png_road(const doc::Document& document, const doc::ColorTable& table) {
    const std::int32_t W = std::max(document.size.width, 0), H = std::max(document.size.height, 0);
    std::vector<std::uint8_t> indices;
    const auto count = checked_product({std::uint64_t(W), std::uint64_t(H)});
    if (auto r = reserve_exact(indices, count); !r) return std::unexpected(r.error());
    const bool transparent = table.transparent.has_value();
    const std::uint8_t transparent_index = table.transparent.value_or(0);
    if (W > 0 && H > 0) {
        indices.resize(*count);
        const compose::PatternCache patterns(document.patterns, compose::kPatternBudget);
        const compose::CompositeCtx ctx = compose::CompositeCtx::for_document(document, patterns);
        const std::int32_t rows = compose::band_rows(W);
        for (std::int64_t y = 0; y < H; y += rows) {
            const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(y + rows, H));
            const compose::RgbaF32Buffer band =
                compose::render_chunks_parallel(document, {0, static_cast<std::int32_t>(y), W, y1}, 256, ctx);
            std::uint8_t* out = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
            // Each pixel's index depends on that pixel alone, so the split
            // does not change the bytes.
            core::parallel_chunks(band.pixels.size(), 65536, [&](std::size_t, std::size_t b, std::size_t e) {
                for (std::size_t i = b; i < e; ++i) {
                    const auto& p = band.pixels[i];
                    out[i] = transparent && p[3] < 0.5f
                                 ? transparent_index
                                 : static_cast<std::uint8_t>(nearest_palette_index(table.colors, std::nullopt,
                                                                                   {p[0], p[1], p[2]}));
                }
            });
        }
    }
    std::vector<std::uint8_t> palette;
    palette.reserve(table.colors.size() * 3);
    for (const auto& c : table.colors) palette.insert(palette.end(), c.begin(), c.end());
    auto png = codecs::encode_indexed_png(static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H), indices,
                                          palette, table.colors.size(), transparent, transparent_index);
    if (!png) return std::unexpected(InterchangeError(png.error()));
    ExportedFile out;
    out.bytes = std::move(*png);
    out.notes.push_back(fmt::format("written as an 8-bit palette PNG ({} colours)", table.colors.size()));
    return out;
}

IoResult<ExportedFile> general_road(const doc::Document& document, codecs::ImageFormat format,
                                    const ExportOptions& options) {
    ExportedFile out;
    auto image = composite_for_flat_export(document, out.notes);
    if (!image) return std::unexpected(image.error());
    const codecs::FormatCapabilities caps = codecs::format_capabilities(format);
    const std::string_view name = codecs::variant_name(format);

    if (codecs::has_alpha(image->model) && !caps.alpha) {
        auto flat = composite_over_white(*image);
        if (!flat) return std::unexpected(flat.error());
        image = std::move(flat);
        out.notes.push_back(fmt::format("transparency composited over white for {}", name));
    }
    if (codecs::family(image->model) == 2 &&
        std::none_of(caps.models.begin(), caps.models.end(), [](codecs::ColorModel m) { return codecs::family(m) == 2; })) {
        auto rgb = cmyk_to_srgb(*image);
        if (!rgb) return std::unexpected(rgb.error());
        image = std::move(rgb);
        out.notes.push_back(
            fmt::format("CMYK converted to sRGB for {} through the document's colour profile", name));
    }
    if (format == codecs::ImageFormat::OpenExr || format == codecs::ImageFormat::Hdr) {
        auto linear = flat_export_color_profile(*image, *cms::Profile::builtin(cms::BuiltinProfile::LinearSrgb),
                                                cms::RenderingIntent::RelativeColorimetric, false,
                                                codecs::SampleFormat::F32);
        if (!linear) return std::unexpected(linear.error());
        if (*linear) image = std::move(**linear);
    } else if (!caps.icc) {
        auto srgb = flat_export_color_profile(*image, *cms::Profile::builtin(cms::BuiltinProfile::Srgb),
                                              cms::RenderingIntent::Perceptual, true, image->sample);
        if (!srgb) return std::unexpected(srgb.error());
        if (*srgb) {
            image = std::move(**srgb);
            out.notes.push_back(
                fmt::format("colours converted to sRGB; {} can't embed the document's colour profile", name));
        }
    }
    for (const codecs::EncodeNote& note : codecs::export_notes(*image, format, options.encoder)) {
        if (note.kind == codecs::EncodeNote::Kind::NotWritable || note.kind == codecs::EncodeNote::Kind::TooLarge)
            return std::unexpected(InterchangeError::unsupported(note.message()));
        out.notes.push_back(note.message());
    }
    auto bytes = codecs::encode_image(*image, format, options.encoder);
    if (!bytes) return std::unexpected(InterchangeError(bytes.error()));
    out.bytes = std::move(*bytes);
    return out;
}

}  // namespace

bool not_flatten_note(std::string_view note) { return note.find("flattened") == std::string_view::npos; }

IoResult<ExportedFile> export_flat_image(const doc::Document& document, codecs::ImageFormat format,
                                         const ExportOptions& options) {
    try {
        if (document.mode == color::ColorMode::Duotone && document.duotone)
            return duotone_road(document, format, options);
        if (document.mode == color::ColorMode::Indexed && format == codecs::ImageFormat::Png && document.color_table &&
            !document.color_table->colors.empty() && document.color_table->colors.size() <= 256)
            return palette_png_road(document, *document.color_table);
        return general_road(document, format, options);
    } catch (const std::bad_alloc&) {
        // A step whose working memory could not be had: worded by the size of
        // the image with alpha in the document's depth.
        const std::uint64_t bytes = std::uint64_t(std::max(document.size.width, 0)) *
                                    std::uint64_t(std::max(document.size.height, 0)) * 5 *
                                    color::bytes_per_sample(document.depth);
        return std::unexpected(not_enough_memory(bytes));
    }
}

}  // namespace lf::io
