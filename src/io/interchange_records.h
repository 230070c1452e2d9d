#pragma once
// What an import returns, how it reports progress and is cancelled, what an
// export is asked to do and what it returns.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/encode_options.h"
#include "doc/document.h"
#include "doc/layer_id.h"

namespace lf::io {

struct ImportedDocument {
    doc::Document document;
    // User-visible sentences on what was lost, in the order they arose.
    std::vector<std::string> notes;
    // Layers to select after opening, the active one first (only layered
    // imports fill it).
    std::vector<doc::LayerId> selection;
};

// Polled between stages on the importing thread. Empty callbacks never cancel
// and report nothing.
struct ImportProgress {
    std::function<bool()> cancelled;
    std::function<void(float)> report;

    bool is_cancelled() const { return cancelled && cancelled(); }
    void progress(float fraction) const {
        if (report) report(fraction);
    }
    // The shared pair of callers that show no progress.
    static const ImportProgress& silent();
};

struct ExportOptions {
    // Handed unchanged to the PSD builder.
    std::vector<std::uint64_t> ids;
    codecs::EncodeOptions encoder;
    // Large-document variant even for .psd and for layer data inside a TIFF.
    bool force_psb = false;
    // A TIFF keeps the document's layers.
    bool tiff_layers = false;
    // A PDF is written without the Photoshop editing data.
    bool pdf_without_editing = false;
};

struct ExportedFile {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> notes;
};

}  // namespace lf::io
