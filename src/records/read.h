#pragma once
// Typed reading of records from a parsed JSON value tree.
//
//   auto doc = lf::records::read_value<DocM>(tree);            // std::expected<DocM, RecordError>
//   auto style = lf::records::read_text<CharStyle>(text);      // parse, then read
//
// Two sources, one code path: Source::Tree is a value of the parsed tree;
// Source::Buffered is a value inside an internally tagged record (every record
// below a tagged record is read so). The buffered source also accepts `{}` as
// the payload of a variant that carries nothing, the array form of a variant's
// fields and a variant's position as the tag of a tagged record, and names the
// wanted count ("3 elements in sequence") where the tree says "fewer elements
// in array" for an array that is too long.
//
// Includes nlohmann/json.hpp: include this only where records are read.

#include <expected>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/error.h"
#include "records/parse.h"
#include "records/record.h"
#include "records/traits.h"

namespace lf::records {

using Json = nlohmann::json;

enum class Source : unsigned char { Tree, Buffered };

struct ReadContext {
    Source source = Source::Tree;
    std::string_view int_name{};  // a field's .expect() override for its integers
    std::optional<RecordError> error;

    bool fail(RecordError e) {
        error = std::move(e);
        return false;
    }
};

// The found-value text of a JSON value: null, boolean `true`, integer `5`,
// floating point `1.5`, string "x", sequence, map.
std::string found(const Json& v);

namespace detail {

bool fail_type(const Json& v, std::string_view expected, ReadContext& ctx);
bool fail_len(std::size_t n, const LenText& t, ReadContext& ctx);
bool fail_too_long(std::size_t len, std::size_t wanted, ReadContext& ctx);
bool read_uint(const Json& v, std::uint64_t max, std::string_view name, std::uint64_t& out, ReadContext& ctx);
bool read_int(const Json& v, std::int64_t min, std::int64_t max, std::string_view name, std::int64_t& out,
              ReadContext& ctx);
bool read_float(const Json& v, std::string_view name, double& out, ReadContext& ctx);
// A unit-only enumeration: the variant's index, or -1 with the error set.
int read_unit_enum(const Json& v, std::span<const std::string_view> names, ReadContext& ctx);
// An enumeration value: the variant's index and its payload (null when given
// as a plain string), or index -1 with the error set.
struct VariantHead {
    int index;
    const Json* payload;
};
VariantHead read_variant_head(const Json& v, std::span<const std::string_view> names, ReadContext& ctx);
bool unit_payload_ok(const Json& payload, const ReadContext& ctx);
// The tag value of an internally tagged record: the variant's index or -1.
int read_tag(const Json& tag, std::span<const std::string_view> names, ReadContext& ctx);

}  // namespace detail

template <class T>
bool read_json(const Json& v, T& out, ReadContext& ctx);

namespace detail {

template <class T>
concept CustomRead = requires(const Json& v, T& out, ReadContext& ctx) {
    { lf_json_read(core::Tag<T>{}, v, out, ctx) } -> std::convertible_to<bool>;
};

template <class T, std::size_t I>
bool read_field(const Json& v, T& out, ReadContext& ctx) {
    using R = Record<T>;
    ctx.int_name = R::template field_opts<I>().expect_override;
    return read_json(v, out.*(std::get<I>(R::info.fields).member), ctx);
}

template <class T>
struct FieldReaders {
    using Fn = bool (*)(const Json&, T&, ReadContext&);
    static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Fn, Record<T>::size>{&read_field<T, I>...};
    }(std::make_index_sequence<Record<T>::size>{});
};

// A field that the input does not give: its default, none, or the missing-field
// error. `array_form`: the array ended before the field.
template <class T, std::size_t I>
bool settle_absent(T& out, ReadContext& ctx, bool array_form, const LenText* len) {
    using R = Record<T>;
    using M = typename R::template member_t<I>;
    constexpr auto o = R::template field_opts<I>();
    if constexpr (R::template defaulted<I>()) {
        if constexpr (!std::is_same_v<typename decltype(o)::default_fn_type, NoPredicate>)
            out.*(o.member) = o.default_fn();
        return true;
    } else {
        if (array_form) return fail_len(I, *len, ctx);
        if constexpr (is_optional<M>::value) {
            out.*(o.member) = std::nullopt;
            return true;
        } else {
            return ctx.fail(RecordError::missing_field(R::keys[I]));
        }
    }
}

// Object form: keys in ascending byte order, merged against the sorted field keys.
template <class T>
bool read_record_object(const Json::object_t& obj, T& out, ReadContext& ctx) {
    using R = Record<T>;
    constexpr std::size_t N = R::size;
    std::array<bool, N> seen{};
    auto it = obj.begin();
    std::size_t k = 0;
    while (it != obj.end() && k < R::sorted_keys.size()) {
        const int c = std::string_view(it->first).compare(R::sorted_keys[k].key);
        if (c < 0) {
            ++it;  // a key that names no field: skipped unread
        } else if (c > 0) {
            ++k;
        } else {
            const std::size_t i = R::sorted_keys[k].index;
            // A field given under its key and its alias.
            if (seen[i]) return ctx.fail(RecordError::duplicate_field(R::keys[i]));
            seen[i] = true;
            if (!FieldReaders<T>::table[i](it->second, out, ctx)) return false;
            ++it;
            ++k;
        }
    }
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((ok = ok && (seen[I] || settle_absent<T, I>(out, ctx, false, nullptr))), ...);
    }(std::make_index_sequence<N>{});
    return ok;
}

// Array form from element `start` on.
template <class T>
bool read_record_array(const Json::array_t& arr, std::size_t start, T& out, ReadContext& ctx, const LenText& len) {
    using R = Record<T>;
    constexpr std::size_t N = R::size;
    const std::size_t given = arr.size() - start;
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((ok = ok && (I < given ? FieldReaders<T>::table[I](arr[start + I], out, ctx)
                                : settle_absent<T, I>(out, ctx, true, &len))),
         ...);
    }(std::make_index_sequence<N>{});
    if (!ok) return false;
    if (given > N) return fail_too_long(given, N, ctx);
    return true;
}

template <class T>
bool read_record(const Json& v, T& out, ReadContext& ctx) {
    using R = Record<T>;
    out = T{};
    if (v.is_object()) return read_record_object(v.get_ref<const Json::object_t&>(), out, ctx);
    if (v.is_array())
        return read_record_array(v.get_ref<const Json::array_t&>(), 0, out, ctx, LenText{"struct", {}, R::name, R::size});
    return fail_type(v, std::string("struct ").append(R::name), ctx);
}

template <class Entry>
constexpr bool has_member_ptr = requires(Entry e) { e.member; };

template <class E, std::size_t K>
bool read_entry(const Json* payload, E& out, ReadContext& ctx) {
    using V = Variants<E>;
    using Entry = typename V::template entry_t<K>;
    using A = typename Entry::alternative;
    if constexpr (Entry::kind == VariantKind::Unit) {
        if (payload && !unit_payload_ok(*payload, ctx)) return fail_type(*payload, "unit", ctx);
        out = A{};
        return true;
    } else {
        if (!payload)
            return ctx.fail(RecordError::invalid_type(
                "unit variant", Entry::kind == VariantKind::Newtype ? "newtype variant" : "struct variant"));
        A a{};
        if constexpr (Entry::kind == VariantKind::Newtype) {
            bool ok;
            if constexpr (has_member_ptr<Entry>) ok = read_json(*payload, a.*(std::get<K>(V::opts.entries).member), ctx);
            else ok = read_json(*payload, a, ctx);
            if (!ok) return false;
        } else {
            using R = Record<A>;
            if (payload->is_object()) {
                if (!read_record_object(payload->template get_ref<const Json::object_t&>(), a, ctx)) return false;
            } else if (payload->is_array() && ctx.source == Source::Buffered) {
                if (!read_record_array(payload->template get_ref<const Json::array_t&>(), 0, a, ctx,
                                       LenText{"struct variant", V::opts.name, V::names[K], R::size}))
                    return false;
            } else {
                return fail_type(*payload, "struct variant", ctx);
            }
        }
        out = std::move(a);
        return true;
    }
}

template <class E>
struct EntryReaders {
    using Fn = bool (*)(const Json*, E&, ReadContext&);
    static constexpr auto table = []<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<Fn, Variants<E>::size>{&read_entry<E, K>...};
    }(std::make_index_sequence<Variants<E>::size>{});
};

// Internally tagged: the variant's record from the object (the tag is one more
// key that names no field) or from the array after the tag.
template <class E, std::size_t K>
bool read_tagged_entry(const Json& v, std::size_t start, E& out, ReadContext& ctx) {
    using V = Variants<E>;
    using Entry = typename V::template entry_t<K>;
    using A = typename Entry::alternative;
    A a{};
    if constexpr (Entry::kind == VariantKind::Unit) {
        if (v.is_array() && v.size() > start) return fail_too_long(v.size() - start, 0, ctx);
    } else {
        auto& target = [&]() -> auto& {
            if constexpr (has_member_ptr<Entry>) return a.*(std::get<K>(V::opts.entries).member);
            else return a;
        }();
        using Target = std::remove_cvref_t<decltype(target)>;
        if constexpr (core::Reflected<Target> && !CustomRead<Target>) {
            using R = Record<Target>;
            const LenText len = Entry::kind == VariantKind::Fields
                                    ? LenText{"struct variant", V::opts.name, V::names[K], R::size, true}
                                    : LenText{"struct", {}, R::name, R::size};
            target = Target{};
            const bool ok = v.is_object()
                                ? read_record_object(v.template get_ref<const Json::object_t&>(), target, ctx)
                                : read_record_array(v.template get_ref<const Json::array_t&>(), start, target, ctx, len);
            if (!ok) return false;
        } else {
            if (!read_json(v, target, ctx)) return false;
        }
    }
    out = std::move(a);
    return true;
}

template <class E>
struct TaggedReaders {
    using Fn = bool (*)(const Json&, std::size_t, E&, ReadContext&);
    static constexpr auto table = []<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<Fn, Variants<E>::size>{&read_tagged_entry<E, K>...};
    }(std::make_index_sequence<Variants<E>::size>{});
};

template <class E>
bool read_variant(const Json& v, E& out, ReadContext& ctx) {
    using V = Variants<E>;
    if constexpr (V::tagged) {
        const Json* tag = nullptr;
        std::size_t start = 0;
        if (v.is_object()) {
            const auto& obj = v.get_ref<const Json::object_t&>();
            const auto it = obj.find(V::opts.tag);
            if (it == obj.end()) return ctx.fail(RecordError::missing_field(V::opts.tag));
            tag = &it->second;
        } else if (v.is_array()) {
            if (v.empty()) return ctx.fail(RecordError::missing_field(V::opts.tag));
            tag = &v[0];
            start = 1;
        } else {
            return fail_type(v, std::string("internally tagged enum ").append(V::opts.name), ctx);
        }
        const int k = read_tag(*tag, V::names, ctx);
        if (k < 0) return false;
        const Source saved = ctx.source;
        ctx.source = Source::Buffered;
        const bool ok = TaggedReaders<E>::table[static_cast<std::size_t>(k)](v, start, out, ctx);
        ctx.source = saved;
        return ok;
    } else {
        const VariantHead head = read_variant_head(v, V::names, ctx);
        if (head.index < 0) return false;
        return EntryReaders<E>::table[static_cast<std::size_t>(head.index)](head.payload, out, ctx);
    }
}

template <class T, std::size_t N>
bool read_fixed_elements(const Json& v, std::string_view expected, ReadContext& ctx, auto&& read_element) {
    if (!v.is_array()) return fail_type(v, expected, ctx);
    const std::size_t given = v.size();
    const std::size_t n = given < N ? given : N;
    for (std::size_t i = 0; i < n; ++i)
        if (!read_element(i, v[i])) return false;
    if (given < N) return ctx.fail(RecordError::invalid_length(given, expected));
    if (given > N) return fail_too_long(given, N, ctx);
    return true;
}

}  // namespace detail

// Reads `v` into `out` by the rules of T; false with ctx.error set on failure.
template <class T>
bool read_json(const Json& v, T& out, ReadContext& ctx) {
    using namespace detail;
    if constexpr (CustomRead<T>) {
        return lf_json_read(core::Tag<T>{}, v, out, ctx);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) return fail_type(v, "a boolean", ctx);
        out = v.get<bool>();
        return true;
    } else if constexpr (Integer<T>) {
        const std::string_view name = ctx.int_name.empty() ? int_name<T>() : ctx.int_name;
        if constexpr (std::is_unsigned_v<T>) {
            std::uint64_t u;
            if (v.is_number_unsigned() && v.get<std::uint64_t>() <= std::numeric_limits<T>::max()) {
                out = static_cast<T>(v.get<std::uint64_t>());
                return true;
            }
            if (!read_uint(v, std::numeric_limits<T>::max(), name, u, ctx)) return false;
            out = static_cast<T>(u);
        } else {
            std::int64_t i;
            if (!read_int(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), name, i, ctx)) return false;
            out = static_cast<T>(i);
        }
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        double d;
        if (v.is_number_float()) d = v.get<double>();
        else if (!read_float(v, "f32", d, ctx)) return false;
        // Rounded once more, to single precision; a magnitude beyond the f32
        // range is kept as the largest finite f32 of its sign.
        constexpr double fmax = std::numeric_limits<float>::max();
        out = d > fmax ? std::numeric_limits<float>::max()
              : d < -fmax ? -std::numeric_limits<float>::max()
                          : static_cast<float>(d);
        return true;
    } else if constexpr (std::is_same_v<T, double>) {
        if (v.is_number_float()) out = v.get<double>();
        else return read_float(v, "f64", out, ctx);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return fail_type(v, "a string", ctx);
        out = v.get_ref<const std::string&>();
        return true;
    } else if constexpr (std::is_same_v<T, Json>) {
        out = v;
        return true;
    } else if constexpr (PlainEnum<T>) {
        static constexpr auto names = enum_json_names<T>();
        const int i = read_unit_enum(v, names, ctx);
        if (i < 0) return false;
        out = static_cast<T>(i);
        return true;
    } else if constexpr (JsonVariant<T>) {
        return read_variant(v, out, ctx);
    } else if constexpr (is_optional<T>::value) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        out.emplace();
        return read_json(v, *out, ctx);
    } else if constexpr (is_vector<T>::value) {
        using E = typename T::value_type;
        if (!v.is_array()) return fail_type(v, "a sequence", ctx);
        const auto& arr = v.get_ref<const Json::array_t&>();
        out.clear();
        // The count is a hint only: reserve at most about 1 MiB ahead.
        constexpr std::size_t cap = (std::size_t{1} << 20) / (sizeof(E) ? sizeof(E) : 1);
        out.reserve(arr.size() < cap ? arr.size() : cap);
        for (const Json& e : arr) {
            if constexpr (std::is_same_v<E, bool>) {
                bool b;
                if (!read_json(e, b, ctx)) return false;
                out.push_back(b);
            } else {
                out.emplace_back();
                if (!read_json(e, out.back(), ctx)) return false;
            }
        }
        return true;
    } else if constexpr (is_std_array<T>::value) {
        constexpr std::size_t N = std::tuple_size_v<T>;
        static const std::string expected = "an array of length " + std::to_string(N);
        return read_fixed_elements<T, N>(v, expected, ctx,
                                         [&](std::size_t i, const Json& e) { return read_json(e, out[i], ctx); });
    } else if constexpr (is_tuple_like<T>::value) {
        constexpr std::size_t N = std::tuple_size_v<T>;
        static const std::string expected = "a tuple of size " + std::to_string(N);
        return read_fixed_elements<T, N>(v, expected, ctx, [&](std::size_t i, const Json& e) {
            bool ok = false;
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                ((I == i ? (ok = read_json(e, std::get<I>(out), ctx), 0) : 0), ...);
            }(std::make_index_sequence<N>{});
            return ok;
        });
    } else if constexpr (is_string_map<T>::value) {
        if (!v.is_object()) return fail_type(v, "a map", ctx);
        out.clear();
        for (const auto& [k, e] : v.get_ref<const Json::object_t&>()) {
            auto& slot = out[k];
            if (!read_json(e, slot, ctx)) return false;
        }
        return true;
    } else if constexpr (is_shared_ptr<T>::value) {
        std::remove_const_t<typename T::element_type> value{};
        if (!read_json(v, value, ctx)) return false;
        out = std::make_shared<typename T::element_type>(std::move(value));
        return true;
    } else if constexpr (core::Reflected<T>) {
        return read_record(v, out, ctx);
    } else {
        static_assert(sizeof(T) == 0, "no JSON reading for this type: add LF_REFLECT, LF_ENUM, LF_JSON_ENUM or lf_json_read");
    }
}

// Reads a T from a value of the tree (or of a buffered copy).
template <class T>
std::expected<T, RecordError> read_value(const Json& v, Source source = Source::Tree) {
    ReadContext ctx{source, {}, {}};
    T out{};
    if (!read_json(v, out, ctx)) return std::unexpected(std::move(*ctx.error));
    return out;
}

// Parses a whole JSON text and reads a T from its tree.
template <class T>
std::expected<T, RecordError> read_text(std::string_view text) {
    auto tree = parse_json(text);
    if (!tree) return std::unexpected(std::move(tree.error()));
    return read_value<T>(*tree);
}

}  // namespace lf::records
