#pragma once
// Stored form of a duotone document's inks: each ink's name, RGB colour and
// transfer curve; the kept PSD duotone data, unlike other kept PSD data, is
// stored inline as an array of bytes.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/reflect.h"
#include "doc/adjustment_json.h"
#include "doc/duotone.h"
#include "records/record.h"

namespace lf::format::manifest {

struct DuotoneM {
    std::vector<doc::DuotoneInk> inks;
    std::optional<std::vector<std::uint8_t>> psd_raw;
    bool operator==(const DuotoneM&) const = default;
};
LF_REFLECT(DuotoneM, inks, psd_raw)
LF_RECORD_JSON(DuotoneM, name("Duotone"), field(&Self::psd_raw).defaulted())

}  // namespace lf::format::manifest
