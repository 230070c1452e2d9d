#pragma once
// Stored form of a layer style: the master switch, the effect items (each a
// one-key object naming its kind), the PSD effects block as a blob hash and
// the PSD reference point.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/reflect.h"
#include "doc/effects.h"
#include "doc/effects_json.h"
#include "records/record.h"

namespace lf::format::manifest {

struct EffectsM {
    bool enabled = true;
    std::vector<doc::Effect> items;
    std::optional<std::string> psd_raw;
    std::optional<std::pair<double, double>> reference;
    bool operator==(const EffectsM&) const = default;
};
LF_REFLECT(EffectsM, enabled, items, psd_raw, reference)
LF_RECORD_JSON(EffectsM, field(&Self::reference).defaulted())

}  // namespace lf::format::manifest
