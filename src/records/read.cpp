#include "records/read.h"

#include <fmt/format.h>

namespace lf::records {

std::string found(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_unsigned: return found_integer(v.get<std::uint64_t>());
        case Json::value_t::number_integer: return found_integer(v.get<std::int64_t>());
        case Json::value_t::number_float: return found_float(v.get<double>());
        case Json::value_t::string: return found_string(v.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "byte array";
    }
}

namespace detail {

bool fail_type(const Json& v, std::string_view expected, ReadContext& ctx) {
    return ctx.fail(RecordError::invalid_type(found(v), expected));
}

bool fail_len(std::size_t n, const LenText& t, ReadContext& ctx) {
    std::string name(t.name);
    if (t.capitalize && !name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    std::string expected = t.enum_name.empty() ? fmt::format("{} {}", t.prefix, name)
                                               : fmt::format("{} {}::{}", t.prefix, t.enum_name, name);
    expected += fmt::format(" with {} element{}", t.count, t.count == 1 ? "" : "s");
    return ctx.fail(RecordError::invalid_length(n, expected));
}

bool fail_too_long(std::size_t len, std::size_t wanted, ReadContext& ctx) {
    if (ctx.source == Source::Tree) return ctx.fail(RecordError::invalid_length(len, "fewer elements in array"));
    return ctx.fail(RecordError::invalid_length(
        len, wanted == 1 ? std::string("1 element in sequence") : fmt::format("{} elements in sequence", wanted)));
}

bool read_uint(const Json& v, std::uint64_t max, std::string_view name, std::uint64_t& out, ReadContext& ctx) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > max) return ctx.fail(RecordError::invalid_value(found_integer(u), name));
        out = u;
        return true;
    }
    if (v.is_number_integer()) {  // signed storage: negative from the parser, any sign from code
        const auto i = v.get<std::int64_t>();
        if (i < 0 || static_cast<std::uint64_t>(i) > max) return ctx.fail(RecordError::invalid_value(found_integer(i), name));
        out = static_cast<std::uint64_t>(i);
        return true;
    }
    return fail_type(v, name, ctx);
}

bool read_int(const Json& v, std::int64_t min, std::int64_t max, std::string_view name, std::int64_t& out,
              ReadContext& ctx) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(max)) return ctx.fail(RecordError::invalid_value(found_integer(u), name));
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < min || i > max) return ctx.fail(RecordError::invalid_value(found_integer(i), name));
        out = i;
        return true;
    }
    return fail_type(v, name, ctx);
}

bool read_float(const Json& v, std::string_view name, double& out, ReadContext& ctx) {
    if (v.is_number_float()) out = v.get<double>();
    else if (v.is_number_unsigned()) out = static_cast<double>(v.get<std::uint64_t>());
    else if (v.is_number_integer()) out = static_cast<double>(v.get<std::int64_t>());
    else return fail_type(v, name, ctx);
    return true;
}

namespace {
int find_name(std::string_view name, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}
}  // namespace

bool unit_payload_ok(const Json& payload, const ReadContext& ctx) {
    return payload.is_null() || (ctx.source == Source::Buffered && payload.is_object() && payload.empty());
}

VariantHead read_variant_head(const Json& v, std::span<const std::string_view> names, ReadContext& ctx) {
    const std::string* name;
    const Json* payload = nullptr;
    if (v.is_string()) {
        name = &v.get_ref<const std::string&>();
    } else if (v.is_object()) {
        const auto& obj = v.get_ref<const Json::object_t&>();
        if (obj.size() != 1) {
            ctx.fail(RecordError::invalid_value("map", "map with a single key"));
            return {-1, nullptr};
        }
        name = &obj.begin()->first;
        payload = &obj.begin()->second;
    } else {
        fail_type(v, "string or map", ctx);
        return {-1, nullptr};
    }
    const int i = find_name(*name, names);
    if (i < 0) ctx.fail(RecordError::unknown_variant(*name, names));
    return {i, payload};
}

int read_unit_enum(const Json& v, std::span<const std::string_view> names, ReadContext& ctx) {
    if (v.is_string()) {  // the common case, first
        const int i = find_name(v.get_ref<const std::string&>(), names);
        if (i < 0) ctx.fail(RecordError::unknown_variant(v.get_ref<const std::string&>(), names));
        return i;
    }
    const VariantHead head = read_variant_head(v, names, ctx);
    if (head.index < 0) return -1;
    if (head.payload && !unit_payload_ok(*head.payload, ctx)) {
        fail_type(*head.payload, "unit", ctx);
        return -1;
    }
    return head.index;
}

int read_tag(const Json& tag, std::span<const std::string_view> names, ReadContext& ctx) {
    if (tag.is_string()) {
        const int i = find_name(tag.get_ref<const std::string&>(), names);
        if (i < 0) ctx.fail(RecordError::unknown_variant(tag.get_ref<const std::string&>(), names));
        return i;
    }
    // A buffered copy also takes the variant's position.
    if (ctx.source == Source::Buffered && tag.is_number_unsigned()) {
        const auto u = tag.get<std::uint64_t>();
        if (u < names.size()) return static_cast<int>(u);
        ctx.fail(RecordError::invalid_value(found_integer(u), fmt::format("variant index 0 <= i < {}", names.size())));
        return -1;
    }
    fail_type(tag, "variant identifier", ctx);
    return -1;
}

}  // namespace detail

}  // namespace lf::records
