#pragma once
// A bounds-checked view of a TIFF-structured file held in memory. Nothing is
// copied; every read checks its range and an unreadable value is absent.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lf::raw {

struct TiffReader {
    std::span<const std::byte> data;
    std::uint64_t first_ifd_offset = 0;
    bool little_endian = true;

    std::optional<std::uint8_t> u8(std::uint64_t pos) const;
    std::optional<std::uint16_t> u16(std::uint64_t pos) const;
    std::optional<std::uint32_t> u32(std::uint64_t pos) const;
    // True when [pos, pos + len) lies inside `data` without wrapping.
    bool has(std::uint64_t pos, std::uint64_t len) const;
};

// Parses the header forms a raw file may start with ("II*\0", "MM\0*", "IIU\0",
// "IIRO", "IIRS", "MMOR").
std::optional<TiffReader> parse_raw_tiff_header(std::span<const std::byte> bytes);

std::uint64_t tiff_type_size(std::uint16_t field_type);

struct TiffEntry {
    std::uint64_t value_pos = 0;
    std::uint32_t count = 0;
    std::uint16_t tag = 0;
    std::uint16_t field_type = 0;

    std::optional<std::uint32_t> get_u32(const TiffReader& r, std::uint64_t index) const;
    std::optional<double> get_f64(const TiffReader& r, std::uint64_t index) const;
    std::vector<std::uint32_t> u32_values(const TiffReader& r) const;
    std::optional<std::string> text(const TiffReader& r) const;
};

struct Ifd {
    std::vector<TiffEntry> entries;
    std::uint64_t offset = 0;
};

const TiffEntry* find_entry(std::span<const TiffEntry> entries, std::uint16_t tag);
std::optional<std::uint32_t> find_u32(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag);
std::vector<std::uint32_t> find_u32_values(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag);
std::vector<double> find_f64_values(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag);
std::optional<std::string> find_text(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag);

std::optional<Ifd> read_ifd(const TiffReader& r, std::uint64_t offset);
// IFD0, its Exif IFD, its SubIFDs (each followed by what they point to), IFD1...
// At most 64 IFDs; cycles are harmless.
std::vector<Ifd> read_ifd_tree(const TiffReader& r);
std::optional<Ifd> find_maker_note_ifd(const TiffReader& r, std::span<const Ifd> ifds);

}  // namespace lf::raw
