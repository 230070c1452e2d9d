#pragma once
// Font bytes shared read-only between the library, layouts and renderers,
// with the identity (a serial number) under which the library knows them, and
// an open face over them (FreeType for names, tables and hinting; HarfBuzz
// for shaping, metrics and unhinted outlines).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <span>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_font_t;
struct hb_face_t;

namespace lf::text {

struct FontBlob {
    std::uint64_t id = 0;
    // Keeps `data` alive (an owned vector or a mapped file).
    std::shared_ptr<const void> keeper;
    std::span<const std::uint8_t> data;

    bool empty() const { return data.empty(); }
    bool operator==(const FontBlob& o) const { return id == o.id; }
};

// Wraps bytes with a fresh identity (a process-wide counter).
FontBlob make_font_blob(std::vector<std::uint8_t> bytes);
// Bytes that live for the whole run (built into the program), with a fresh identity.
FontBlob static_font_blob(std::span<const std::uint8_t> bytes);
// Maps a font file read-only; absent when it cannot be read.
std::optional<FontBlob> map_font_file(const std::string& path);

struct AxisInfo {
    std::string tag;
    float min = 0;
    float def = 0;
    float max = 0;
    bool operator==(const AxisInfo&) const = default;
};

// What a face offers, read from its tables: family by typographic name (name
// 16, else 1), PostScript name (6), weight (OS/2), italic (italic or oblique),
// variation axes (fvar).
struct FaceDescription {
    std::uint32_t index = 0;
    std::string family;
    std::optional<std::string> postscript_name;
    float weight = 400;
    bool italic = false;
    std::vector<AxisInfo> axes;
};

// Every usable face of the bytes (a collection gives several); empty when none.
std::vector<FaceDescription> describe_font(const FontBlob& blob);

// Font-wide metrics in font units (y up, as the tables store them).
struct FontMetrics {
    float units_per_em = 1000;
    float ascent = 0;      // positive above the baseline
    float descent = 0;     // negative below it
    float underline_offset = 0;  // positive above the baseline
    float underline_thickness = 0;
    float strikeout_offset = 0;
    float strikeout_thickness = 0;
    std::optional<float> cap_height;
};

// One outline command in the outline reader's coordinates.
struct OutlineElement {
    std::uint32_t tag = 0;  // 0 move, 1 line, 2 quadratic, 3 cubic, 4 close
    std::array<float, 6> c{};
    bool operator==(const OutlineElement&) const = default;
};

class FontHandle {
public:
    ~FontHandle();
    FontHandle(const FontHandle&) = delete;
    FontHandle& operator=(const FontHandle&) = delete;

    // Nullptr when the bytes hold no face at `index`.
    static std::unique_ptr<FontHandle> open(const FontBlob& blob, std::uint32_t index);

    const FontBlob& blob() const { return blob_; }
    std::uint32_t index() const { return index_; }
    FT_FaceRec_* ft() const { return face_; }
    hb_font_t* hb() const { return hb_font_; }

    // Normalised variation coordinates (2.14); empty resets to the default.
    void set_coords(std::span<const std::int16_t> coords);
    const std::vector<std::int16_t>& coords() const { return coords_; }
    // Design coordinates ("wght" 700 ...) to normalised ones; unknown tags are ignored.
    std::vector<std::int16_t> normalize_variations(std::span<const std::pair<std::array<char, 4>, float>> values) const;

    std::uint32_t glyph_index(char32_t c) const;
    const FontMetrics& metrics() const { return metrics_; }
    float weight() const;
    bool italic() const;
    // A name-table string (English Windows name first, then any Unicode one, then Mac Roman).
    std::optional<std::string> name(std::uint16_t id) const;
    // The raw bytes of a table; empty when absent.
    std::vector<std::uint8_t> table(std::uint32_t tag) const;
    // Unhinted outline at the current coordinates, in font units (y up).
    // False when the glyph has no outline.
    bool outline(std::uint32_t glyph, std::vector<OutlineElement>& out) const;
    // Hinted outline at `pixels` per em (mode 1 monochrome, 2 grey), in pixels.
    bool hinted_outline(std::uint32_t glyph, float pixels, int mode, std::vector<OutlineElement>& out);
    // The glyph's outline box top in font units (y up), if it has one.
    std::optional<float> glyph_top(std::uint32_t glyph) const;

private:
    FontHandle() = default;
    FontBlob blob_;
    std::uint32_t index_ = 0;
    FT_LibraryRec_* lib_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    hb_face_t* hb_face_ = nullptr;
    hb_font_t* hb_font_ = nullptr;
    std::vector<std::int16_t> coords_;
    FontMetrics metrics_;
    long char_size_ = 0;  // the size last set on the FreeType face, 26.6 (0: none)
};


}  // namespace lf::text
