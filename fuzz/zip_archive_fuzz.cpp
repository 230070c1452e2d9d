// Zip archives from outside: the central directory, local headers and every
// entry's content (stored or deflated) with a size cap.

#include <algorithm>
#include <cstdint>

#include "format/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto archive = lf::format::zip_open_archive(lf::format::ByteView(data, size));
    if (!archive) return 0;
    const std::size_t n = std::min<std::size_t>(archive->entries().size(), 64);
    for (std::size_t i = 0; i < n; ++i) {
        (void)lf::format::zip_entry_read(*archive, archive->entries()[i], 1 << 20);
        (void)archive->read_entry(archive->entries()[i].name, 1 << 16);
    }
    return 0;
}
