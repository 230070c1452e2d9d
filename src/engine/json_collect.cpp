#include "engine/json_collect.h"

#include "engine/json_util.h"



namespace lf::engine {

// ---- collectors ------------------------------------------------------------------------------------

std::vector<std::uint64_t> collect_json_ids(const Json& array) {
    std::vector<std::uint64_t> out;
    if (!array.is_array()) return out;
    for (const Json& v : array) {
        if (const auto i = json_index(v)) out.push_back(*i);
    }
    return out;
}

std::vector<std::string> collect_json_strings(const Json& array) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const Json& v : array) {
        if (v.is_string()) out.push_back(v.get<std::string>());
    }
    return out;
}

std::vector<double> collect_json_numbers(const Json& array) {
    std::vector<double> out;
    if (!array.is_array()) return out;
    for (const Json& v : array) {
        if (v.is_number()) out.push_back(v.get<double>());
    }
    return out;
}

}  // namespace lf::engine
