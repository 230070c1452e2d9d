#pragma once
// Typed writing of records, to the pretty JSON text (Writer) or to a JSON value
// tree (ValueBuilder, records/value.h): both sinks take the same calls.
//
//   std::string text = lf::records::write_text(doc);   // pretty text of a record
//   lf::records::write_json(writer, layer);             // one value into an open writer
//
// Records are written as objects with their keys in field order (keys whose
// skip condition holds are left out; an empty optional is written as null),
// enumerations by variant name, variants with data as one-key objects,
// internally tagged records with the tag first. The array form is never written.

#include <functional>
#include <string>

#include "records/record.h"
#include "records/traits.h"
#include "records/writer.h"

namespace lf::records {

template <class Sink, class T>
void write_json(Sink& w, const T& v);

namespace detail {

template <class T, class Sink>
concept CustomWrite = requires(Sink& w, const T& v) { lf_json_write(core::Tag<T>{}, w, v); };

template <class T, std::size_t I>
bool skip_field(const T& v) {
    using R = Record<T>;
    constexpr auto o = R::template field_opts<I>();
    using Skip = typename decltype(o)::skip_type;
    const auto& value = v.*(o.member);
    if constexpr (std::is_same_v<Skip, NoPredicate>) {
        return false;
    } else if constexpr (std::is_same_v<Skip, SkipIfNone>) {
        return !value.has_value();
    } else if constexpr (std::is_same_v<Skip, SkipIfDefault>) {
        static const T defaults{};
        if constexpr (!std::is_same_v<typename decltype(o)::default_fn_type, NoPredicate>) return value == o.default_fn();
        else return value == defaults.*(o.member);
    } else {
        return std::invoke(o.skip, value);
    }
}

// The members of a record, into an open object.
template <class Sink, class T>
void write_fields(Sink& w, const T& v) {
    using R = Record<T>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                if (skip_field<T, I>(v)) return;
                w.key(R::keys[I]);
                write_json(w, v.*(std::get<I>(R::info.fields).member));
            }(),
            ...);
    }(std::make_index_sequence<R::size>{});
}

template <class Sink, class Seq>
void write_sequence(Sink& w, const Seq& seq) {
    w.begin_array();
    for (const auto& e : seq) {
        w.element();
        write_json(w, e);
    }
    w.end_array();
}

template <class Sink, class E>
void write_variant(Sink& w, const E& value) {
    using V = Variants<E>;
    std::visit(
        [&](const auto& alt) {
            using A = std::remove_cvref_t<decltype(alt)>;
            constexpr std::size_t K = V::template entry_of<A>();
            static_assert(K < V::size, "a variant alternative has no entry in LF_JSON_ENUM / LF_JSON_TAGGED");
            using Entry = typename V::template entry_t<K>;
            constexpr auto entry = std::get<K>(V::opts.entries);
            const auto& content = [&]() -> const auto& {
                if constexpr (requires { entry.member; }) return alt.*(entry.member);
                else return alt;
            }();
            if constexpr (V::tagged) {
                w.begin_object();
                w.key(V::opts.tag);
                w.string(entry.name);
                if constexpr (Entry::kind != VariantKind::Unit) {
                    using C = std::remove_cvref_t<decltype(content)>;
                    static_assert(core::Reflected<C>, "a variant of a tagged record carries fields");
                    write_fields(w, content);
                }
                w.end_object();
            } else if constexpr (Entry::kind == VariantKind::Unit) {
                w.string(entry.name);
            } else {
                w.begin_object();
                w.key(entry.name);
                write_json(w, content);
                w.end_object();
            }
        },
        as_variant(value));
}

}  // namespace detail

// Writes one value at the sink's current position (after key() or element()).
template <class Sink, class T>
void write_json(Sink& w, const T& v) {
    using namespace detail;
    if constexpr (CustomWrite<T, Sink>) {
        lf_json_write(core::Tag<T>{}, w, v);
    } else if constexpr (std::is_same_v<T, bool>) {
        w.boolean(v);
    } else if constexpr (Integer<T>) {
        if constexpr (std::is_unsigned_v<T>) w.u64(v);
        else w.i64(v);
    } else if constexpr (std::is_same_v<T, float>) {
        w.f32(v);
    } else if constexpr (std::is_same_v<T, double>) {
        w.f64(v);
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        w.json(v);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        w.string(v);
    } else if constexpr (PlainEnum<T>) {
        static constexpr auto names = enum_json_names<T>();
        const auto i = static_cast<std::size_t>(v);
        w.string(i < names.size() ? names[i] : std::string_view{});
    } else if constexpr (JsonVariant<T>) {
        write_variant(w, v);
    } else if constexpr (is_optional<T>::value) {
        if (v) write_json(w, *v);
        else w.null();
    } else if constexpr (is_vector<T>::value || is_std_array<T>::value) {
        write_sequence(w, v);
    } else if constexpr (is_tuple_like<T>::value) {
        w.begin_array();
        std::apply([&](const auto&... e) { ((w.element(), write_json(w, e)), ...); }, v);
        w.end_array();
    } else if constexpr (is_string_map<T>::value) {
        w.begin_object();
        for (const auto& [k, e] : v) {
            w.key(k);
            write_json(w, e);
        }
        w.end_object();
    } else if constexpr (is_shared_ptr<T>::value) {
        if (v) write_json(w, *v);
        else w.null();
    } else if constexpr (core::Reflected<T>) {
        w.begin_object();
        write_fields(w, v);
        w.end_object();
    } else {
        static_assert(sizeof(T) == 0, "no JSON writing for this type: add LF_REFLECT, LF_ENUM, LF_JSON_ENUM or lf_json_write");
    }
}

// The pretty text of one value (a whole JSON document).
template <class T>
std::string write_text(const T& v) {
    Writer w;
    write_json(w, v);
    return w.take();
}

}  // namespace lf::records
