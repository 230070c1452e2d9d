#include "plugins/plugin_params.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace lf::plugins {

namespace {

PluginError params_error(std::string text) { return PluginError{PluginError::Kind::Params, std::move(text)}; }

// Plain decimal with the fewest digits that read back to the same value.
std::string plain(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::int64_t round_to_int(double v) {
    double r = std::round(v);  // halves away from zero
    if (std::isnan(r)) return 0;
    if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

}  // namespace

std::expected<nlohmann::json, PluginError> validate_plugin_params(const ParamList& params, const nlohmann::json& given) {
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& in = given.is_null() ? empty : given;
    if (!in.is_object()) return std::unexpected(params_error("plug-in parameters must be a JSON object"));
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, spec] : params) {
        auto it = in.find(name);
        const nlohmann::json* v = it == in.end() ? nullptr : &*it;
        auto must = [&](const char* what) { return std::unexpected(params_error(fmt::format("`{}` must be {}", name, what))); };
        if (auto* n = std::get_if<NumberParam>(&spec)) {
            if (!v) { out[name] = n->default_value; continue; }
            if (!v->is_number()) return must("a number");
            out[name] = std::min(std::max(v->get<double>(), n->min), n->max);
        } else if (auto* i = std::get_if<IntParam>(&spec)) {
            if (!v) { out[name] = i->default_value; continue; }
            if (!v->is_number()) return must("a number");
            std::int64_t r = round_to_int(v->get<double>());
            out[name] = std::min(std::max(r, i->min), i->max);
        } else if (auto* b = std::get_if<BoolParam>(&spec)) {
            if (!v) { out[name] = b->default_value; continue; }
            if (!v->is_boolean()) return must("true or false");
            out[name] = v->get<bool>();
        } else if (auto* c = std::get_if<ChoiceParam>(&spec)) {
            if (!v) { out[name] = c->default_value ? *c->default_value : c->options.front(); continue; }
            if (!v->is_string()) return must("a string");
            const auto s = v->get<std::string>();
            if (std::find(c->options.begin(), c->options.end(), s) == c->options.end())
                return std::unexpected(params_error(fmt::format("`{}` must be one of {}", name, fmt::join(c->options, ", "))));
            out[name] = s;
        }
    }
    return out;
}

std::string plugin_param_schema_text(const ParamList& params) {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, spec] : params) {
        if (!first) out += ',';
        first = false;
        out += '"' + name + "\":";
        if (auto* n = std::get_if<NumberParam>(&spec)) {
            out += plain(n->min) + ".." + plain(n->max) + "=" + plain(n->default_value);
        } else if (auto* i = std::get_if<IntParam>(&spec)) {
            out += fmt::format("int={}", i->default_value);
        } else if (auto* b = std::get_if<BoolParam>(&spec)) {
            out += b->default_value ? "bool=true" : "bool=false";
        } else if (auto* c = std::get_if<ChoiceParam>(&spec)) {
            std::vector<std::string> options = c->options;
            if (c->default_value) {
                auto it = std::find(options.begin(), options.end(), *c->default_value);
                if (it != options.end()) std::rotate(options.begin(), it, it + 1);
            }
            out += '"' + fmt::format("{}", fmt::join(options, "|")) + '"';
        }
    }
    return out + "}";
}

}  // namespace lf::plugins
