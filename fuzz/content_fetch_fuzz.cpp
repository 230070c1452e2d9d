// Tiles and blobs fetched from a bundle from outside: the input is a zip
// archive whose entries are read through the content fetcher with small
// budgets, every tile at the sizes surfaces ask for, every blob bounded.

#include <algorithm>
#include <cstdint>
#include <string>

#include "format/content_fetcher.h"
#include "format/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto archive = lf::format::zip_open_archive(lf::format::ByteView(data, size));
    if (!archive) return 0;
    lf::format::LoadOptions options;
    options.max_blob_bytes = 1 << 20;
    options.max_expanded_bytes = 4 << 20;
    lf::format::ContentFetcher fetcher(*archive, options);
    const std::size_t n = std::min<std::size_t>(archive->entries().size(), 32);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& name = archive->entries()[i].name;
        const auto dot = name.rfind(".zst");
        if (name.rfind("tiles/", 0) == 0 && dot != std::string::npos) {
            const std::string hash = name.substr(6, dot - 6);
            for (std::uint64_t bpp : {1u, 4u, 16u}) (void)fetcher.fetch_tile(hash, 65536 * bpp);
        } else if (name.rfind("blobs/", 0) == 0 && dot != std::string::npos) {
            (void)fetcher.fetch_blob(name.substr(6, dot - 6));
        }
    }
    // Names that are not in the archive, or not hashes at all.
    (void)fetcher.fetch_blob(std::string(64, '0'));
    (void)fetcher.fetch_tile("../etc/passwd", 65536);
    return 0;
}
