#pragma once
// The deterministic descriptive text of plain values: a record's name and every
// field in declaration order, variants by their alternative, lists element by
// element, pairs and tuples as (a, b), optionals as None/Some(...), texts
// quoted, numbers as the shortest text that reads back to the same value.
// Caches key on a hash of this text; it is never shown or stored.
//
//   Knot { anchor: Point { x: 1, y: 2.5 }, ..., smooth: false }
//
// A type with a special form provides `void lf_describe(std::string&, const T&)`
// in its namespace.

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "core/reflect.h"
#include "core/siphash.h"

namespace lf::core {

template <class T>
void describe_to(std::string& out, const T& value);

namespace detail {

template <class T>
concept CustomDescribe = requires(std::string& s, const T& v) { lf_describe(s, v); };

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};
template <class T>
struct is_tuple_like : std::false_type {};
template <class A, class B>
struct is_tuple_like<std::pair<A, B>> : std::true_type {};
template <class... A>
struct is_tuple_like<std::tuple<A...>> : std::true_type {};
template <class T>
struct is_shared_ptr : std::false_type {};
template <class T>
struct is_shared_ptr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class K, class V, class C, class A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};

void describe_string(std::string& out, std::string_view s);
void describe_double(std::string& out, double v);
void describe_float(std::string& out, float v);

template <class Seq>
void describe_sequence(std::string& out, const Seq& seq) {
    out += '[';
    bool first = true;
    for (const auto& e : seq) {
        if (!first) out += ", ";
        first = false;
        describe_to(out, e);
    }
    out += ']';
}

}  // namespace detail

template <class T>
void describe_to(std::string& out, const T& value) {
    using namespace detail;
    if constexpr (CustomDescribe<T>) {
        lf_describe(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, float>) {
        describe_float(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        describe_double(out, value);
    } else if constexpr (std::is_integral_v<T>) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, value);
        out.append(buf, r.ptr);
    } else if constexpr (NamedEnum<T>) {
        out += enum_name(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        describe_string(out, std::string_view(value));
    } else if constexpr (is_vector<T>::value || is_array<T>::value) {
        describe_sequence(out, value);
    } else if constexpr (is_optional<T>::value) {
        if (value) {
            out += "Some(";
            describe_to(out, *value);
            out += ')';
        } else {
            out += "None";
        }
    } else if constexpr (is_tuple_like<T>::value) {
        out += '(';
        std::apply(
            [&](const auto&... e) {
                bool first = true;
                ((out += first ? "" : ", ", first = false, describe_to(out, e)), ...);
            },
            value);
        out += ')';
    } else if constexpr (is_variant<T>::value) {
        std::visit([&](const auto& alt) { describe_to(out, alt); }, value);
    } else if constexpr (is_shared_ptr<T>::value) {
        if (value) describe_to(out, *value);
        else out += "null";
    } else if constexpr (is_map<T>::value) {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : value) {
            if (!first) out += ", ";
            first = false;
            describe_to(out, k);
            out += ": ";
            describe_to(out, v);
        }
        out += '}';
    } else if constexpr (Reflected<T>) {
        constexpr auto info = reflect<T>();
        out += info.name;
        if constexpr (field_count<T>() == 0) return;
        out += " { ";
        bool first = true;
        for_each_field(value, [&](std::string_view name, const auto& v) {
            if (!first) out += ", ";
            first = false;
            out += name;
            out += ": ";
            describe_to(out, v);
        });
        out += " }";
    } else {
        static_assert(sizeof(T) == 0, "no descriptive text for this type: add LF_REFLECT, LF_ENUM or lf_describe");
    }
}

template <class T>
std::string describe(const T& value) {
    std::string out;
    describe_to(out, value);
    return out;
}

// SipHash-1-3 (zero keys) of the descriptive text: the cache key of a value.
template <class T>
std::uint64_t describe_digest(const T& value) {
    return siphash13(describe(value));
}

}  // namespace lf::core
