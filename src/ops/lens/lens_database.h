#pragma once
// The lens database (lens-database.json, made from lensfun's data by
// lensfun_to_json.py): a list of lens profiles.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ops/lens/lens_profile.h"

namespace lf::ops {

struct LensDatabaseError {
    std::string message;  // "lens database: ..."
};

// Reads {"lenses": [...]} (or a bare array). Entries that are not objects,
// or calibrations with missing numbers, are skipped; text that is not JSON is
// an error.
std::expected<std::vector<LensProfile>, LensDatabaseError> read_lens_database(std::string_view json_text);

}  // namespace lf::ops
