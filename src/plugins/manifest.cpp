#include "plugins/manifest.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace lf::plugins {

namespace {

using Json = nlohmann::ordered_json;

struct Refused {
    std::string text;
};
[[noreturn]] void refuse(std::string text) { throw Refused{std::move(text)}; }

bool valid_utf8(std::span<const std::uint8_t> b) {
    static constexpr std::uint32_t min_cp[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < b.size();) {
        std::uint8_t c = b[i];
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + static_cast<std::size_t>(n) >= b.size()) return false;
        std::uint32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        if (cp < min_cp[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::vector<std::uint32_t> code_points(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        std::uint32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

bool white_space(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string literal(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
        else out += static_cast<char>(c);
    }
    return out + "\"";
}

const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::string text_member(const Json& obj, const char* key, bool required) {
    const Json* v = member(obj, key);
    if (!v) {
        if (required) refuse(fmt::format("manifest: missing field `{}`", key));
        return {};
    }
    if (!v->is_string()) refuse(fmt::format("manifest: invalid type for `{}`, expected a string", key));
    return v->get<std::string>();
}

double number_member(const Json& spec, const char* key, const std::string& name) {
    const Json* v = member(spec, key);
    if (!v) refuse(fmt::format("manifest: missing field `{}` in parameter `{}`", key, name));
    if (!v->is_number()) refuse(fmt::format("manifest: invalid type for `{}` in parameter `{}`, expected a number", key, name));
    return v->get<double>();
}

std::int64_t int_member(const Json& spec, const char* key, std::int64_t fallback, const std::string& name) {
    const Json* v = member(spec, key);
    if (!v) return fallback;
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        refuse(fmt::format("manifest: `{}` in parameter `{}` is out of range for a signed 64-bit integer", key, name));
    if (!v->is_number_integer()) refuse(fmt::format("manifest: invalid type for `{}` in parameter `{}`, expected an integer", key, name));
    return v->get<std::int64_t>();
}

ParamSpec read_spec(const std::string& name, const Json& spec) {
    if (!spec.is_object()) refuse(fmt::format("manifest: invalid type for parameter `{}`, expected a parameter spec object", name));
    std::string type = text_member(spec, "type", true);
    if (type == "number") {
        return NumberParam{number_member(spec, "min", name), number_member(spec, "max", name),
                           number_member(spec, "default", name)};
    }
    if (type == "int") {
        return IntParam{int_member(spec, "min", -1000000, name), int_member(spec, "max", 1000000, name),
                        int_member(spec, "default", 0, name)};
    }
    if (type == "bool") {
        const Json* d = member(spec, "default");
        if (d && !d->is_boolean()) refuse(fmt::format("manifest: invalid type for `default` in parameter `{}`, expected a boolean", name));
        return BoolParam{d ? d->get<bool>() : false};
    }
    if (type == "choice") {
        ChoiceParam c;
        const Json* o = member(spec, "options");
        if (!o) refuse(fmt::format("manifest: missing field `options` in parameter `{}`", name));
        if (!o->is_array()) refuse(fmt::format("manifest: invalid type for `options` in parameter `{}`, expected a list of strings", name));
        for (const auto& v : *o) {
            if (!v.is_string()) refuse(fmt::format("manifest: invalid type in `options` of parameter `{}`, expected a string", name));
            c.options.push_back(v.get<std::string>());
        }
        const Json* d = member(spec, "default");
        if (d && !d->is_null()) {
            if (!d->is_string()) refuse(fmt::format("manifest: invalid type for `default` in parameter `{}`, expected a string or null", name));
            c.default_value = d->get<std::string>();
        }
        return c;
    }
    refuse(fmt::format("manifest: unknown variant `{}`, expected one of `number`, `int`, `bool`, `choice`", type));
}

void check_param(const std::string& name, const ParamSpec& spec) {
    bool name_ok = !name.empty() && name.size() <= 64 && name[0] != '_' && name != "layer" && name != "id";
    for (unsigned char c : name) name_ok = name_ok && (std::isalnum(c) || c == '_') && c < 0x80;
    if (!name_ok) refuse(fmt::format("invalid parameter name {}", literal(name)));
    if (auto* n = std::get_if<NumberParam>(&spec)) {
        if (!std::isfinite(n->min) || !std::isfinite(n->max) || !std::isfinite(n->default_value) || n->min > n->max)
            refuse(fmt::format("parameter `{}`: bad range", name));
    } else if (auto* i = std::get_if<IntParam>(&spec)) {
        if (i->min > i->max) refuse(fmt::format("parameter `{}`: bad range", name));
    } else if (auto* c = std::get_if<ChoiceParam>(&spec)) {
        bool ok = !c->options.empty() && c->options.size() <= 64;
        for (const auto& o : c->options)
            ok = ok && !o.empty() && o.find('|') == std::string::npos && o.find('"') == std::string::npos;
        if (!ok) refuse(fmt::format("parameter `{}`: choices must be 1-64 non-empty strings without | or \"", name));
        if (c->default_value && std::find(c->options.begin(), c->options.end(), *c->default_value) == c->options.end())
            refuse(fmt::format("parameter `{}`: default is not one of the options", name));
    }
}

Manifest read(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MANIFEST_LIMIT) refuse(fmt::format("manifest is {} bytes (limit {})", bytes.size(), MANIFEST_LIMIT));
    if (!valid_utf8(bytes)) refuse("manifest is not UTF-8");
    // The reader would skip a byte order mark; the manifest must start with its value.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        refuse("manifest: expected a JSON value, found a byte order mark at line 1 column 1");
    // Duplicate members are refused at every level of the text.
    std::vector<std::set<std::string>> seen;
    std::string duplicate;
    auto callback = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) seen.emplace_back();
        else if (event == Json::parse_event_t::object_end && !seen.empty()) seen.pop_back();
        else if (event == Json::parse_event_t::key && !seen.empty() && duplicate.empty() &&
                 !seen.back().insert(parsed.get<std::string>()).second)
            duplicate = parsed.get<std::string>();
        return true;
    };
    Json doc;
    try {
        doc = Json::parse(bytes.begin(), bytes.end(), callback);
    } catch (const Json::parse_error& e) {
        refuse(fmt::format("manifest: {}", e.what()));
    }
    if (!duplicate.empty()) refuse(fmt::format("manifest: duplicate field `{}`", duplicate));
    if (!doc.is_object()) refuse("manifest: invalid type, expected a manifest object");
    Manifest m;
    m.id = text_member(doc, "id", true);
    m.name = text_member(doc, "name", true);
    m.version = text_member(doc, "version", false);
    std::string kind = text_member(doc, "kind", true);
    if (kind != "filter") refuse(fmt::format("manifest: unknown variant `{}`, expected `filter`", kind));
    m.description = text_member(doc, "description", false);
    m.author = text_member(doc, "author", false);
    const Json* params = member(doc, "params");
    if (params && !params->is_null()) {
        if (!params->is_object()) refuse("manifest: invalid type for `params`, expected an object of parameter specs");
        if (params->size() > 64) refuse("manifest: too many parameters (limit 64)");
        for (const auto& [name, spec] : params->items()) m.params.emplace_back(name, read_spec(name, spec));
    }
    if (const Json* o = member(doc, "overlap")) {
        if (!o->is_number_unsigned() || o->get<std::uint64_t>() > 0xFFFFFFFFu)
            refuse("manifest: invalid value for `overlap`, expected an unsigned 32-bit integer");
        m.overlap = static_cast<std::uint32_t>(o->get<std::uint64_t>());
    }
    std::string area = member(doc, "area") ? text_member(doc, "area", false) : "content";
    if (area == "canvas") m.area = PluginArea::Canvas;
    else if (area != "content") refuse(fmt::format("manifest: unknown variant `{}`, expected `content` or `canvas`", area));

    bool id_ok = !m.id.empty() && m.id.size() <= 64;
    for (unsigned char c : m.id) id_ok = id_ok && c < 0x80 && (std::isalnum(c) || c == '.' || c == '_' || c == '-');
    if (!id_ok) refuse(fmt::format("invalid id {}: use 1-64 characters from A-Z a-z 0-9 . _ -", literal(m.id)));

    auto cps = code_points(m.name);
    std::size_t first = 0, last = cps.size();
    while (first < last && white_space(cps[first])) ++first;
    while (last > first && white_space(cps[last - 1])) --last;
    bool name_ok = last - first >= 1 && last - first <= 64;
    for (std::size_t i = first; i < last; ++i) name_ok = name_ok && !(cps[i] < 0x20 || (cps[i] >= 0x7F && cps[i] <= 0x9F));
    if (!name_ok) refuse("`name` must be 1-64 printable characters");

    if (m.version.size() > 32 || m.description.size() > 1024 || m.author.size() > 128)
        refuse("`version`, `description` or `author` is too long");
    if (m.overlap > 256) refuse(fmt::format("`overlap` {} exceeds {}", m.overlap, 256));
    for (const auto& [name, spec] : m.params) check_param(name, spec);
    return m;
}

}  // namespace

std::expected<Manifest, PluginError> parse_plugin_manifest(std::span<const std::uint8_t> bytes) {
    try {
        return read(bytes);
    } catch (const Refused& r) {
        return std::unexpected(PluginError{PluginError::Kind::Manifest, r.text});
    }
}

}  // namespace lf::plugins
