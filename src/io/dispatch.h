#pragma once
// The open and save dispatchers: pick one reader or writer by the file's
// extension and leading bytes and return the result with its notes. Neither
// touches the file system: the caller reads the bytes before an import and
// writes them after an export.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "doc/document.h"
#include "io/interchange_error.h"
#include "io/interchange_records.h"

namespace lf::io {

// `path` gives the extension and the document's name.
IoResult<ImportedDocument> import_file(std::string_view path, std::span<const std::uint8_t> bytes,
                                       const ImportProgress& progress = ImportProgress::silent());

// Only the extension of `path` is used, except in the UnknownFormat error,
// which carries the whole path.
IoResult<ExportedFile> export_file(const doc::Document& document, std::string_view path,
                                   const ExportOptions& options = {});

// The extension of the last path component after its last dot (none for a
// name whose only dot is its first character), ASCII lower case.
std::string import_extension(std::string_view path);
// The text after the last '.', '/' or '\' (the whole path without them),
// ASCII lower case.
std::string export_extension(std::string_view path);

}  // namespace lf::io
