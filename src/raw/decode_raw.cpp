#include "raw/decode_raw.h"
#include "raw/maker_decoders.h"

#include <cstring>

#include <fmt/core.h>

namespace lf::raw {
namespace {

std::string ascii_upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool starts_with(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

std::optional<std::string> first_make(const TiffReader& r, std::span<const Ifd> ifds) {
    for (const auto& ifd : ifds)
        if (const auto* e = find_entry(ifd.entries, 271))
            if (auto t = e->text(r)) return t;
    return std::nullopt;
}

}  // namespace

std::uint8_t detect_raw_format(std::span<const std::byte> bytes) {
    const auto* p = reinterpret_cast<const char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n >= 12 && std::memcmp(p + 4, "ftypcrx ", 8) == 0) return static_cast<std::uint8_t>(RawFormat::Cr3);
    if (n >= 15 && std::memcmp(p, "FUJIFILMCCD-RAW", 15) == 0) return static_cast<std::uint8_t>(RawFormat::Raf);
    if (n < 4) return kNotRaw;
    auto reader = parse_raw_tiff_header(bytes);
    if (!reader) return kNotRaw;
    if (std::memcmp(p, "IIU\0", 4) == 0) return static_cast<std::uint8_t>(RawFormat::Rw2);
    if (std::memcmp(p, "IIRO", 4) == 0 || std::memcmp(p, "IIRS", 4) == 0 || std::memcmp(p, "MMOR", 4) == 0)
        return static_cast<std::uint8_t>(RawFormat::Orf);
    if (n >= 11 && p[8] == 'C' && p[9] == 'R' && p[10] == 2) return static_cast<std::uint8_t>(RawFormat::Cr2);
    const auto ifds = read_ifd_tree(*reader);
    for (const auto& ifd : ifds)
        if (find_entry(ifd.entries, 50706)) return static_cast<std::uint8_t>(RawFormat::Dng);
    for (const auto& ifd : ifds) {
        auto photometric = find_u32(*reader, ifd.entries, 262);
        if (photometric != 32803u && photometric != 34892u) continue;
        const std::string make = ascii_upper(first_make(*reader, ifds).value_or(""));
        if (starts_with(make, "NIKON")) return static_cast<std::uint8_t>(RawFormat::Nef);
        if (starts_with(make, "SONY")) return static_cast<std::uint8_t>(RawFormat::Arw);
        if (starts_with(make, "PENTAX") || starts_with(make, "RICOH")) return static_cast<std::uint8_t>(RawFormat::Pef);
        if (starts_with(make, "OLYMPUS") || starts_with(make, "OM DIGITAL"))
            return static_cast<std::uint8_t>(RawFormat::Orf);
        return static_cast<std::uint8_t>(RawFormat::TiffEp);
    }
    if (is_sony_raw(*reader, ifds)) return static_cast<std::uint8_t>(RawFormat::Arw);
    return kNotRaw;
}

RawResult<RawImage> decode_raw(std::span<const std::byte> bytes, const codecs::DecodeLimits& limits) {
    const std::uint8_t f = detect_raw_format(bytes);
    if (f == static_cast<std::uint8_t>(RawFormat::Cr3))
        return std::unexpected(RawError::unsupported("Canon CR3 (ISO BMFF / CRX) is not decoded yet"));
    if (f == static_cast<std::uint8_t>(RawFormat::Raf))
        return std::unexpected(RawError::unsupported("Fujifilm RAF is not decoded yet"));
    if (f == kNotRaw) return std::unexpected(RawError::not_raw());
    auto reader = parse_raw_tiff_header(bytes);
    if (!reader) return std::unexpected(RawError::not_raw());
    const auto format = static_cast<RawFormat>(f);
    if (format == RawFormat::Dng) return decode_dng(*reader, limits);
    if (format == RawFormat::Cr2) return decode_cr2(*reader, limits);
    if (format == RawFormat::Nef || format == RawFormat::Arw || format == RawFormat::Pef || format == RawFormat::TiffEp)
        return decode_tiff_ep(*reader, format, limits);
    // The maker containers are read by decoders of their own, which this
    // build does not have yet.
    return std::unexpected(RawError::unsupported(fmt::format("{} is not decoded yet", raw_format_name(format))));
}

}  // namespace lf::raw
