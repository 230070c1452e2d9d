#pragma once
// The caches of optical kerning: glyph profiles and per-font references,
// keyed by a font instance (blob identity, face index, variation coordinates).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace lf::text {

class FontHandle;
struct GlyphProfile;

struct OpticalReference {
    bool usable = false;
    float min_gap = 0;
    float mean_excess = 0;
};

struct OpticalKernCache {
    OpticalKernCache();
    OpticalKernCache(OpticalKernCache&&) noexcept;
    OpticalKernCache& operator=(OpticalKernCache&&) noexcept;
    ~OpticalKernCache();

    std::map<std::pair<std::uint64_t, std::uint32_t>, std::optional<std::shared_ptr<const GlyphProfile>>> profiles;
    std::map<std::uint64_t, OpticalReference> references;
    // Open fonts by (blob id, face index).
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::unique_ptr<FontHandle>> fonts;
};

}  // namespace lf::text
