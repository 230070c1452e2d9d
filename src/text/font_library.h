#pragma once
// The font library: the built-in interface fonts, the fonts of the system's
// font folders and fonts registered while the program runs (embedded PDF
// fonts), grouped into families; generic families (sans-serif, monospace ...)
// and the locale-ordered fallback families. It lives in the process-wide
// FontSystem behind one lock; every caller holds it for the whole operation.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/font_data.h"

namespace lf::text {

struct FaceInfo {
    std::string family;
    std::vector<AxisInfo> axes;
    float weight = 400;
    bool italic = false;
    bool operator==(const FaceInfo&) const = default;
};

// One face of a family: where its bytes come from and what it offers.
struct FontFace {
    // Registered bytes or a mapped file.
    FontBlob blob;
    std::optional<std::string> postscript_name;
    std::uint32_t index = 0;
    float weight = 400;
    bool italic = false;
    std::vector<AxisInfo> axes;
};

struct FontFamily {
    std::string name;
    std::vector<FontFace> faces;
};

struct PsdFontMatch {
    std::string family;
    std::uint16_t weight = 400;
    bool italic = false;
    bool exact = false;
    bool operator==(const PsdFontMatch&) const = default;
};

inline constexpr std::string_view kGenericFamilies[] = {
    "serif",       "sans-serif", "monospace", "cursive", "fantasy", "system-ui", "ui-serif",
    "ui-sans-serif", "ui-monospace", "ui-rounded", "emoji",   "math",    "fangsong"};

class FontLibrary {
public:
    FontLibrary();
    FontLibrary(FontLibrary&&) noexcept;
    FontLibrary& operator=(FontLibrary&&) noexcept;
    ~FontLibrary();

    // Only the four built-in fonts.
    static FontLibrary with_builtin_fonts();

    // Registers the fonts of fontconfig's font folders once.
    void load_system_fonts();
    // Registers every face of one font file (read when its bytes are first
    // needed); returns the families that received faces.
    std::vector<std::string> register_font_path(const std::filesystem::path& path);
    // Registers in-memory font bytes; the sorted families they contributed,
    // empty when the bytes hold no usable face.
    std::vector<std::string> register_font_data(std::vector<std::uint8_t> bytes);

    std::vector<std::string> family_names() const;
    std::vector<FaceInfo> family_faces(std::string_view family) const;
    // Case-insensitive look-up.
    const FontFamily* find_family(std::string_view name) const;
    // The families a generic name stands for, in order (empty when unknown).
    std::vector<const FontFamily*> generic_families(std::string_view generic) const;
    // The open face (cached), or nullptr.
    FontHandle* open_face(const FontFace& face);
    // Layout calls this before shaping each paragraph: open faces not used
    // during the last 128 paragraphs are closed. True when any was.
    bool begin_paragraph();

    // Availability for the type commands: an empty name counts as present.
    bool has_family(std::string_view family, std::optional<std::string_view> psd_name = std::nullopt);

    const std::vector<std::string>& fallback_families() const { return fallback_families_; }
    bool system_fonts_loaded() const { return system_fonts_loaded_; }

    std::map<std::string, PsdFontMatch>& psd_match_cache() { return psd_match_cache_; }

    void refresh_defaults();

private:
    std::vector<std::string> add_faces(const FontBlob& blob);

    std::vector<std::unique_ptr<FontFamily>> families_;
    std::unordered_map<std::string, FontFamily*> by_name_;  // lower-cased names
    std::map<std::string, std::vector<std::string>, std::less<>> generics_;
    std::map<std::string, FontBlob> source_cache_;  // mapped files by path
    struct OpenFace {
        std::unique_ptr<FontHandle> handle;
        std::uint64_t last_used = 0;
    };
    std::map<std::pair<std::uint64_t, std::uint32_t>, OpenFace> open_faces_;
    std::uint64_t paragraph_clock_ = 0;
    std::vector<std::string> fallback_families_;
    std::map<std::string, PsdFontMatch> psd_match_cache_;
    bool system_fonts_loaded_ = false;
};

}  // namespace lf::text
