#include "format/manifest/metadata_m.h"

#include <tuple>

#include "records/read.h"

namespace lf::format::manifest {

bool lf_json_read(core::Tag<PsdResourceM>, const nlohmann::json& v, PsdResourceM& out, records::ReadContext& ctx) {
    std::tuple<std::uint16_t, std::string, std::string> t;
    if (!records::read_json(v, t, ctx)) return false;
    out = {std::get<0>(t), std::move(std::get<1>(t)), std::move(std::get<2>(t))};
    return true;
}

bool lf_json_read(core::Tag<PsdGlobalBlockM>, const nlohmann::json& v, PsdGlobalBlockM& out,
                  records::ReadContext& ctx) {
    std::tuple<std::string, std::string, std::string> t;
    if (!records::read_json(v, t, ctx)) return false;
    out = {std::move(std::get<0>(t)), std::move(std::get<1>(t)), std::move(std::get<2>(t))};
    return true;
}

std::string four_byte_hex(const std::array<std::uint8_t, 4>& code) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : code) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

}  // namespace lf::format::manifest
