#pragma once
// Collectors of JSON arrays: the items of one kind, others skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/command.h"

namespace lf::engine {

// ---- JSON array collectors (items of other kinds are skipped) -------------------------------

std::vector<std::uint64_t> collect_json_ids(const Json& array);
std::vector<std::string> collect_json_strings(const Json& array);
std::vector<double> collect_json_numbers(const Json& array);

}  // namespace lf::engine
