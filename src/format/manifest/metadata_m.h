#pragma once
// What imported files carried beside their pixels, as stored: the XMP packet
// inline, the EXIF block as a blob key, and the kept PSD image resources and
// global tagged blocks, each entry a three-element array:
//   [id, name, data-blob-key]  and  [signature-hex, key-hex, data-blob-key].
// The four-byte codes are eight lower-case hex digits; decoding them (and
// fetching the blobs) is the bundle's on conversion.
//
// Reading: `xmp` and `exif` optional, both lists required.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/reflect.h"
#include "records/record.h"
#include "records/write.h"

namespace lf::format::manifest {

struct PsdResourceM {
    std::uint16_t id = 0;
    std::string name;
    std::string data;
    bool operator==(const PsdResourceM&) const = default;
};

struct PsdGlobalBlockM {
    std::string signature;
    std::string key;
    std::string data;
    bool operator==(const PsdGlobalBlockM&) const = default;
};

struct MetadataM {
    std::optional<std::string> xmp;
    std::optional<std::string> exif;
    std::vector<PsdResourceM> psd_resources;
    std::vector<PsdGlobalBlockM> psd_global_blocks;
    bool operator==(const MetadataM&) const = default;
};
LF_REFLECT(MetadataM, xmp, exif, psd_resources, psd_global_blocks)

// The entries as tuples of size 3.
bool lf_json_read(core::Tag<PsdResourceM>, const nlohmann::json& v, PsdResourceM& out, records::ReadContext& ctx);
bool lf_json_read(core::Tag<PsdGlobalBlockM>, const nlohmann::json& v, PsdGlobalBlockM& out,
                  records::ReadContext& ctx);
template <class Sink>
void lf_json_write(core::Tag<PsdResourceM>, Sink& w, const PsdResourceM& r) {
    records::write_json(w, std::tie(r.id, r.name, r.data));
}
template <class Sink>
void lf_json_write(core::Tag<PsdGlobalBlockM>, Sink& w, const PsdGlobalBlockM& b) {
    records::write_json(w, std::tie(b.signature, b.key, b.data));
}

// The hex text of a four-byte code ("8BIM" is "3842494d").
std::string four_byte_hex(const std::array<std::uint8_t, 4>& code);

}  // namespace lf::format::manifest
