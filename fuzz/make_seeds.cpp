// Writes the seed corpora of the fuzz targets with the project's own writers:
// profiles, zip archives, zstd entries, bundles of tiles and blobs and brush
// settings. Run by hand when a writer changes (scripts/fuzz --seeds); the
// corpora under fuzz/corpus/ are committed.
//
//   lf_fuzz_make_seeds <fuzz/corpus>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "format/bundle_layout.h"
#include "format/content_hash.h"
#include "format/zip.h"
#include "format/zstd_entry.h"
#include "paint/brush_settings_json.h"

namespace fs = std::filesystem;
using lf::format::Bytes;

namespace {

void put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void put_text(const fs::path& dir, const std::string& name, const std::string& text) {
    put(dir, name, Bytes(text.begin(), text.end()));
}

Bytes zip_of(const std::vector<std::pair<std::string, Bytes>>& entries) {
    lf::format::ZipWriter w;
    for (const auto& [name, data] : entries) (void)lf::format::zip_write_entry(w, name, data);
    return *lf::format::zip_finish_archive(std::move(w));
}

Bytes ramp(std::size_t n, unsigned step) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * step);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];

    // Built-in profiles as our writer writes them (the large CMYK one left out).
    for (const char* key : {"srgb", "gray-gamma-2.2", "lab-d50", "linear-srgb"}) {
        if (auto p = lf::cms::Profile::builtin(key)) put(root / "icc_profile", std::string(key) + ".icc", *p->icc_bytes());
    }

    // Zip archives: empty, one entry, several.
    put(root / "zip_archive", "empty.zip", zip_of({}));
    put(root / "zip_archive", "one.zip", zip_of({{"manifest.json", Bytes{'{', '}'}}}));
    put(root / "zip_archive", "three.zip",
        zip_of({{"a.txt", ramp(40, 1)}, {"dir/b.bin", ramp(300, 7)}, {"c", Bytes{}}}));

    // zstd entries: four bytes of expected size, then the frame.
    for (std::size_t n : {0u, 17u, 4096u}) {
        const Bytes raw = ramp(n, 3);
        const Bytes frame = lf::format::compress_entry(raw);
        Bytes seed;
        seed.reserve(4 + frame.size());
        for (int k = 0; k < 4; ++k) seed.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
        for (std::uint8_t b : frame) seed.push_back(b);
        put(root / "zstd_entry", "ramp" + std::to_string(n) + ".bin", seed);
    }

    // Bundles: a tile of 65,536 one-byte pixels and a blob, named by hash.
    {
        const Bytes tile(65536, 0x80);
        const Bytes blob = ramp(1000, 5);
        const std::string th = lf::format::content_hash_hex(tile), bh = lf::format::content_hash_hex(blob);
        put(root / "content_fetch", "tile_and_blob.zip",
            zip_of({{lf::format::tile_entry_name(th), lf::format::compress_entry(tile)},
                    {lf::format::blob_entry_name(bh), lf::format::compress_entry(blob)}}));
        // A tile stored under the wrong hash.
        put(root / "content_fetch", "wrong_hash.zip",
            zip_of({{lf::format::tile_entry_name(bh), lf::format::compress_entry(tile)}}));
    }

    // Records.
    put_text(root / "json_records", "brush_default.json", lf::paint::brush_settings_to_json({}).dump());
    put_text(root / "json_records", "brush_array.json", "[12.5, 0.5, 1, true]");
    put_text(root / "json_records", "char_style.json",
             R"({"font":"DejaVu Sans","size":24.0,"tracking":50,"fauxBold":true,"color":[1,0,0]})");
    put_text(root / "json_records", "paragraph_style.json", R"({"justification":"center","spaceBefore":6.5})");
    put_text(root / "json_records", "numbers.json", R"({"opacity":1e39,"a":-0,"b":18446744073709551616,"c":[1e-320]})");
    return 0;
}
