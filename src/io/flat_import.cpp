#include "io/flat_import.h"

#include <algorithm>

#include <fmt/core.h>

#include "codecs/pixel_layout.h"
#include "io/layout_map.h"
#include "io/new_document.h"
#include "io/reserve.h"
#include "raster/surface.h"

namespace lf::io {

namespace {

IoResult<void> fill_surface(raster::Surface& surface, codecs::ImageBuf& image, codecs::ColorModel target,
                            codecs::SampleFormat target_sample) {
    const std::uint32_t width = image.width;
    if (image.model == target && image.sample == target_sample) {
        // The decoder's bytes go in whole; their length is checked first so a
        // short buffer is an error rather than a broken invariant.
        const std::uint32_t height = image.height;
        auto checked = codecs::ImageBuf::from_pixels(width, height, image.model, image.sample, std::move(image.pixels));
        if (!checked) return std::unexpected(InterchangeError(checked.error()));
        if (!checked->pixels.empty())
            surface.write_interleaved({0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)},
                                      checked->pixels);
        return {};
    }
    const std::size_t total = image.pixels.size();
    if (total == 0) {
        // A picture without bytes leaves the layer empty; anything else is a
        // mismatch the band check below reports.
        auto checked = codecs::ImageBuf::from_pixels(width, image.height, image.model, image.sample, {});
        if (!checked) return std::unexpected(InterchangeError(checked.error()));
        return {};
    }
    const std::size_t row_bytes = std::max<std::size_t>(total / std::max<std::uint32_t>(image.height, 1), 1);
    const std::size_t band_rows = rows_per_32mib(row_bytes);
    const std::size_t band_bytes = band_rows * row_bytes;
    codecs::Bytes band;
    std::size_t offset = 0;
    for (std::size_t k = 0; offset < total; ++k) {
        const std::size_t take = std::min(band_bytes, total - offset);
        try {
            band.assign(image.pixels.begin() + static_cast<std::ptrdiff_t>(offset),
                        image.pixels.begin() + static_cast<std::ptrdiff_t>(offset + take));
        } catch (const std::bad_alloc&) {
            return std::unexpected(not_enough_memory(take));
        }
        offset += take;
        const std::size_t rows = take / row_bytes;
        auto part = codecs::ImageBuf::from_pixels(width, static_cast<std::uint32_t>(rows), image.model, image.sample,
                                                  std::move(band));
        if (!part) return std::unexpected(InterchangeError(part.error()));
        const codecs::ImageBuf converted = codecs::convert_pixel_layout(*part, target, target_sample);
        const auto y0 = static_cast<std::int32_t>(k * band_rows);
        surface.write_interleaved({0, y0, static_cast<std::int32_t>(width), y0 + static_cast<std::int32_t>(rows)},
                                  converted.pixels);
        band = std::move(part->pixels);
    }
    return {};
}

}  // namespace

IoResult<ImportedDocument> import_flat_image(std::string name, codecs::ImageBuf image) {
    std::vector<std::string> notes;
    for (const auto& note : image.notes) notes.push_back(note.message());

    const codecs::ColorModel target = with_alpha(image.model);
    const color::ColorMode mode = mode_of(image.model);
    const color::SampleType depth = depth_of(image.sample);
    if (image.sample == codecs::SampleFormat::F16) notes.push_back("16-bit float samples are stored as 32-bit float");

    // Canvas sides are signed 32-bit; decoders stay far below that, a forged
    // buffer does not get to wrap around.
    if (image.width > 0x7fffffffu || image.height > 0x7fffffffu) return std::unexpected(image_too_large());
    ImportedDocument out{new_document(std::move(name), static_cast<std::int32_t>(image.width),
                                      static_cast<std::int32_t>(image.height), mode, depth),
                         std::move(notes), {}};
    doc::Document& document = out.document;

    const color::PixelFormat format{mode, depth, true};
    raster::Surface surface(format);
    try {
        if (auto filled = fill_surface(surface, image, target, sample_of(depth)); !filled)
            return std::unexpected(filled.error());
    } catch (const std::bad_alloc&) {
        return std::unexpected(not_enough_memory(image.pixels.size()));
    }
    surface.prune_default_tiles();

    doc::RasterContent content;
    content.surface = std::move(surface);
    doc::Layer layer = new_layer("Background", std::move(content));
    if (!codecs::has_alpha(image.model)) {
        layer.locks.transparency = true;
        layer.locks.position = true;
    }
    document.layers.push_back(std::move(layer));

    if (image.icc_profile) document.icc_profile = doc::SharedBytes(std::move(*image.icc_profile));
    if (image.metadata.exif) document.metadata.exif = doc::SharedBytes(std::move(*image.metadata.exif));
    if (image.metadata.xmp)
        document.metadata.xmp = std::string(image.metadata.xmp->begin(), image.metadata.xmp->end());
    if (image.metadata.resolution_dpi) document.resolution_dpi = image.metadata.resolution_dpi->first;

    if (const std::size_t n = image.metadata.text.size(); n > 0)
        out.notes.push_back(fmt::format("{} text metadata entries are not kept in the document", n));
    return out;
}

}  // namespace lf::io
