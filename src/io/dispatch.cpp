#include "io/dispatch.h"

#include <algorithm>

#include <fmt/core.h>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "codecs/decode.h"
#include "codecs/decode_limits.h"
#include "codecs/image_format.h"
#include "format/bundle/bundle_loader.h"
#include "format/bundle/bundle_writer.h"
#include "io/bundle_previews.h"
#include "io/flat_composite.h"
#include "io/flat_export.h"
#include "io/flat_import.h"

namespace lf::io {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

codecs::DecodeLimits import_limits() {
    codecs::DecodeLimits limits;
    limits.max_pixels = 1'073'741'824ull;
    limits.max_alloc = 8'589'934'592ull;
    limits.max_width = 262'144;
    limits.max_height = 262'144;
    limits.keep_orientation = false;
    return limits;
}

// The flat road: decode (orientation applied), one "Background" layer.
// Scene-referred RGB without a profile is linear sRGB.
IoResult<ImportedDocument> import_flat(std::string_view path, codecs::ImageFormat format,
                                       std::span<const std::uint8_t> bytes) {
    auto image = codecs::decode_image(format, bytes, import_limits());
    if (!image) return std::unexpected(InterchangeError(image.error()));
    auto imported = import_flat_image(std::string(path), std::move(*image));
    if (!imported) return imported;
    doc::Document& d = imported->document;
    if (!d.icc_profile && d.mode == color::ColorMode::Rgb &&
        (format == codecs::ImageFormat::OpenExr || format == codecs::ImageFormat::Hdr)) {
        const auto icc = cms::Profile::builtin(cms::BuiltinProfile::LinearSrgb)->icc_bytes();
        d.icc_profile = doc::SharedBytes(std::vector<std::uint8_t>(icc->begin(), icc->end()));
    }
    return imported;
}

}  // namespace

std::string import_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return lower(name.substr(dot + 1));
}

std::string export_extension(std::string_view path) {
    const std::size_t cut = path.find_last_of("./\\");
    return lower(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

IoResult<ImportedDocument> import_file(std::string_view path, std::span<const std::uint8_t> bytes,
                                       const ImportProgress& progress) {
    if (progress.is_cancelled()) return std::unexpected(InterchangeError::cancelled());

    // Native bundles by name or by content; their ids are kept unless that
    // would make them collide (the loader decides).
    if (import_extension(path) == "brloom" || format::is_native_bundle(bytes)) {
        auto loaded = format::load_bundle_from_bytes(bytes);
        if (!loaded) return std::unexpected(InterchangeError(loaded.error()));
        if (progress.is_cancelled()) return std::unexpected(InterchangeError::cancelled());
        progress.progress(1.0f);
        return ImportedDocument{std::move(*loaded), {}, {}};
    }

    // The PSD/PSB, camera raw, PDF and layered TIFF readers take their files
    // ahead of the flat road once they exist; until then such a file goes on
    // to the flat reader, which opens a TIFF's composite and reports any
    // other as unrecognized.
    const auto format = codecs::sniff(bytes);
    if (!format) return std::unexpected(InterchangeError(codecs::CodecError::unrecognized()));
    auto imported = import_flat(path, *format, bytes);
    if (!imported) return imported;

    if (progress.is_cancelled()) return std::unexpected(InterchangeError::cancelled());
    progress.progress(1.0f);
    return imported;
}

IoResult<ExportedFile> export_file(const doc::Document& document, std::string_view path,
                                   const ExportOptions& options) {
    const std::string ext = export_extension(path);
    if (ext == "brloom") {
        auto bytes = format::save_bundle(document, bundle_previews(document));
        if (!bytes) return std::unexpected(InterchangeError(bytes.error()));
        return ExportedFile{std::move(*bytes), {}};
    }
    // PSD/PSB and PDF have no writer in this build: their names are refused
    // like any other unknown extension.
    const auto format = ext == "psd" || ext == "psb" || ext == "pdf" ? std::nullopt : codecs::from_extension(ext);
    if (!format) return std::unexpected(InterchangeError::unknown_format(std::string(path)));
    if (*format == codecs::ImageFormat::Tiff && options.tiff_layers) {
        // Until the layered TIFF writer lands, a TIFF that was to keep its
        // layers is written flat; the flat export's own note says so when
        // layers were flattened, and Lab and Multichannel documents get the
        // note they always get.
        auto flat = export_flat_image(document, *format, options);
        if (!flat) return flat;
        if (!document.layers.empty() &&
            (document.mode == color::ColorMode::Lab || document.mode == color::ColorMode::Multichannel))
            flat->notes.push_back(fmt::format("{} documents are saved as a flat TIFF: their layers are not kept",
                                              document.mode == color::ColorMode::Lab ? "Lab" : "Multichannel"));
        return flat;
    }
    return export_flat_image(document, *format, options);
}

}  // namespace lf::io
