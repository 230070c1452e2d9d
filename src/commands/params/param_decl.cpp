#include "commands/params/param_decl.h"

#include <cmath>

#include "engine/json_util.h"
#include "engine/params.h"

namespace lf::commands::params {

namespace {

std::expected<ParamValue, CommandError> with_refusal(std::string_view cmd, const ParamDecl& decl,
                                                     CommandError error) {
    if (decl.refusal.empty()) return std::unexpected(std::move(error));
    return std::unexpected(CommandError::invalid_params(std::string(cmd), std::string(decl.refusal)));
}

double fallback_number(const ParamDecl& decl) {
    if (decl.fallback.empty()) return decl.min;
    return std::stod(std::string(decl.fallback));
}

}  // namespace

std::vector<std::string_view> choices(const ParamDecl& decl) {
    std::string_view text = decl.shown;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto bar = text.find('|');
        out.push_back(text.substr(0, bar));
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return out;
}

std::expected<ParamValue, CommandError> read_value(std::string_view cmd, const ParamDecl& decl, const Json& params) {
    const Json& value = json_member(params, decl.name);
    switch (decl.type) {
    case ParamType::Flag: {
        auto b = param_bool(cmd, params, decl.name, decl.fallback == "true");
        if (!b) return with_refusal(cmd, decl, std::move(b.error()));
        return ParamValue{*b};
    }
    case ParamType::Number: {
        auto n = param_number_or_default(cmd, params, decl.name, static_cast<float>(fallback_number(decl)),
                                         static_cast<float>(decl.min), static_cast<float>(decl.max));
        if (!n) return with_refusal(cmd, decl, std::move(n.error()));
        return ParamValue{static_cast<double>(*n)};
    }
    case ParamType::Choice: {
        const std::vector<std::string_view> allowed = choices(decl);
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            for (std::string_view c : allowed) {
                if (c == text) return ParamValue{c};
            }
        }
        if (!decl.fallback.empty()) {
            std::string_view f = decl.fallback;
            if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
            for (std::string_view c : allowed) {
                if (c == f) return ParamValue{c};
            }
        }
        return allowed.empty() ? ParamValue{} : ParamValue{allowed.front()};
    }
    case ParamType::Index:
        if (const auto i = json_index(value)) return ParamValue{static_cast<std::uint64_t>(*i)};
        return ParamValue{};
    case ParamType::Coordinate:
        if (value.is_number()) return ParamValue{value.get<double>()};
        return ParamValue{};
    }
    return ParamValue{};
}

std::string schema_text(std::span<const ParamDecl> decls, std::string_view tail) {
    std::string out = "{";
    for (std::size_t i = 0; i < decls.size(); ++i) {
        const ParamDecl& d = decls[i];
        if (i) out += ',';
        out += '"';
        out += d.name;
        out += "\":";
        out += d.shown;
        if (!d.fallback.empty()) {
            out += '=';
            out += d.fallback;
        }
        if (d.optional) out += '?';
    }
    out += '}';
    out += tail;
    return out;
}

const std::string& no_params_schema() {
    static const std::string schema = schema_text(std::span<const ParamDecl>{});
    return schema;
}

}  // namespace lf::commands::params
