#pragma once
// Field lists of plain value records, declared once beside the record:
//
//   struct Knot { Point anchor; Point in_ctrl; Point out_ctrl; bool smooth = false; };
//   LF_REFLECT(Knot, anchor, in_ctrl, out_ctrl, smooth)
//
//   enum class PathOp : std::uint8_t { Combine, Subtract, Intersect, Exclude, Join };
//   LF_ENUM(PathOp, Combine, Subtract, Intersect, Exclude, Join)
//
// Both macros go in the record's own namespace, after its definition. They give
// generic code (descriptive text, JSON readers and writers) the record's name and
// its fields in declaration order, found by argument-dependent lookup on Tag<T>.
// LF_ENUM requires the enumerators to be numbered 0, 1, 2, ... in the listed order.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace lf::core {

template <class T>
struct Tag {};

template <class T, class M>
struct Field {
    std::string_view name;
    M T::*member;
};

template <class T, class... Fields>
struct RecordInfo {
    std::string_view name;
    std::tuple<Fields...> fields;
};

template <class T, class... Fields>
constexpr RecordInfo<T, Fields...> record_info(std::string_view name, Fields... fields) {
    return {name, std::tuple<Fields...>(fields...)};
}

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) {
    return {name, member};
}

template <class T>
concept Reflected = requires { lf_reflect(Tag<T>{}); };

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { lf_enum_names(Tag<E>{}); };

template <Reflected T>
constexpr auto reflect() {
    return lf_reflect(Tag<T>{});
}

// Calls fn(name, value) for every field of a reflected record, in order.
template <class T, class Fn>
    requires Reflected<std::remove_const_t<T>>
constexpr void for_each_field(T& value, Fn&& fn) {
    constexpr auto info = reflect<std::remove_const_t<T>>();
    std::apply([&](const auto&... f) { (fn(f.name, value.*(f.member)), ...); }, info.fields);
}

template <Reflected T>
constexpr std::size_t field_count() {
    return std::tuple_size_v<decltype(reflect<T>().fields)>;
}

template <NamedEnum E>
constexpr std::string_view enum_name(E e) {
    constexpr auto names = lf_enum_names(Tag<E>{});
    const auto i = static_cast<std::size_t>(e);
    return i < names.size() ? names[i] : std::string_view{};
}

template <NamedEnum E>
constexpr std::optional<E> parse_enum(std::string_view name) {
    constexpr auto names = lf_enum_names(Tag<E>{});
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

template <NamedEnum E>
constexpr std::size_t enum_count() {
    return lf_enum_names(Tag<E>{}).size();
}

}  // namespace lf::core

// --- macro plumbing: a FOR_EACH over up to 256 arguments ----------------------
#define LF_PP_PARENS ()
#define LF_PP_EXPAND(...) LF_PP_EXPAND4(LF_PP_EXPAND4(LF_PP_EXPAND4(LF_PP_EXPAND4(__VA_ARGS__))))
#define LF_PP_EXPAND4(...) LF_PP_EXPAND3(LF_PP_EXPAND3(LF_PP_EXPAND3(LF_PP_EXPAND3(__VA_ARGS__))))
#define LF_PP_EXPAND3(...) LF_PP_EXPAND2(LF_PP_EXPAND2(LF_PP_EXPAND2(LF_PP_EXPAND2(__VA_ARGS__))))
#define LF_PP_EXPAND2(...) LF_PP_EXPAND1(LF_PP_EXPAND1(LF_PP_EXPAND1(LF_PP_EXPAND1(__VA_ARGS__))))
#define LF_PP_EXPAND1(...) __VA_ARGS__
#define LF_PP_FOR_EACH(macro, T, ...) __VA_OPT__(LF_PP_EXPAND(LF_PP_FOR_EACH_HELPER(macro, T, __VA_ARGS__)))
#define LF_PP_FOR_EACH_HELPER(macro, T, a1, ...) \
    macro(T, a1) __VA_OPT__(LF_PP_FOR_EACH_AGAIN LF_PP_PARENS(macro, T, __VA_ARGS__))
#define LF_PP_FOR_EACH_AGAIN() LF_PP_FOR_EACH_HELPER

#define LF_PP_REFLECT_FIELD(T, m) , ::lf::core::field(#m, &T::m)
#define LF_PP_ENUM_NAME(E, v) #v,

#define LF_REFLECT(T, ...)                                                              \
    [[maybe_unused]] constexpr auto lf_reflect(::lf::core::Tag<T>) {                    \
        return ::lf::core::record_info<T>(#T LF_PP_FOR_EACH(LF_PP_REFLECT_FIELD, T, __VA_ARGS__)); \
    }

#define LF_ENUM(E, ...)                                                                    \
    [[maybe_unused]] constexpr auto lf_enum_names(::lf::core::Tag<E>) {                    \
        return std::to_array<std::string_view>({LF_PP_FOR_EACH(LF_PP_ENUM_NAME, E, __VA_ARGS__)}); \
    }
