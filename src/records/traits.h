#pragma once
// Type classification and per-record tables shared by the record readers and
// writers (internal to records/read.h and records/write.h).

#include <algorithm>
#include <array>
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

#include "records/record.h"

namespace lf::records::detail {

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T> struct is_std_array : std::false_type {};
template <class T, std::size_t N> struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T> struct is_tuple_like : std::false_type {};
template <class A, class B> struct is_tuple_like<std::pair<A, B>> : std::true_type {};
template <class... A> struct is_tuple_like<std::tuple<A...>> : std::true_type {};
template <class T> struct is_string_map : std::false_type {};
template <class V, class C, class A> struct is_string_map<std::map<std::string, V, C, A>> : std::true_type {};
template <class T> struct is_shared_ptr : std::false_type {};
template <class T> struct is_shared_ptr<std::shared_ptr<T>> : std::true_type {};

template <class T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

template <Integer T>
constexpr std::string_view int_name() {
    constexpr bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
        case 1: return s ? "i8" : "u8";
        case 2: return s ? "i16" : "u16";
        case 4: return s ? "i32" : "u32";
        default: return s ? "i64" : "u64";
    }
}

// The std::variant a variant-like type is (or derives from).
template <class... A>
std::variant<A...>& as_variant(std::variant<A...>& v) { return v; }
template <class... A>
const std::variant<A...>& as_variant(const std::variant<A...>& v) { return v; }

// --- records with named fields -------------------------------------------------

template <class T>
constexpr auto record_options() {
    if constexpr (HasRecordOpts<T>) return lf_record_json(core::Tag<T>{});
    else return RecordOpts<T>{};
}

template <class T>
struct Record {
    static constexpr auto info = core::reflect<T>();
    static constexpr auto opts = record_options<T>();
    static constexpr std::size_t size = std::tuple_size_v<decltype(info.fields)>;
    static constexpr std::size_t opt_count = std::tuple_size_v<decltype(opts.fields)>;
    static constexpr std::string_view name = opts.name.empty() ? info.name : opts.name;

    template <std::size_t I>
    using member_t = std::remove_cvref_t<decltype(std::declval<T&>().*(std::get<I>(info.fields).member))>;

    // Index into opts.fields of the options of field I, or -1.
    template <std::size_t I>
    static constexpr int opt_index() {
        int found = -1;
        [&]<std::size_t... J>(std::index_sequence<J...>) {
            (
                [&] {
                    using O = std::tuple_element_t<J, std::remove_cvref_t<decltype(opts.fields)>>;
                    if constexpr (std::is_same_v<typename O::member_type, member_t<I>>)
                        if (std::get<J>(opts.fields).member == std::get<I>(info.fields).member) found = static_cast<int>(J);
                }(),
                ...);
        }(std::make_index_sequence<opt_count>{});
        return found;
    }

    template <std::size_t I>
    static constexpr auto field_opts() {
        constexpr int j = opt_index<I>();
        if constexpr (j >= 0) return std::get<static_cast<std::size_t>(j)>(opts.fields);
        else return FieldOpts<T, member_t<I>>{std::get<I>(info.fields).member};
    }

    template <std::size_t I>
    static constexpr std::string_view key() {
        constexpr auto o = field_opts<I>();
        return o.key_override.empty() ? std::get<I>(info.fields).name : o.key_override;
    }

    template <std::size_t I>
    static constexpr bool defaulted() {
        return opts.all_defaulted || field_opts<I>().is_defaulted;
    }

    static constexpr auto keys = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, size>{key<I>()...};
    }(std::make_index_sequence<size>{});

    // The second key a field is also read under, or empty.
    static constexpr auto aliases = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, size>{field_opts<I>().alias_key...};
    }(std::make_index_sequence<size>{});
    static constexpr std::size_t alias_count = [] {
        std::size_t n = 0;
        for (std::string_view a : aliases) n += a.empty() ? 0 : 1;
        return n;
    }();

    struct KeyIndex {
        std::string_view key;
        std::size_t index;
    };
    // Field keys and aliases in ascending byte order, for a merge walk over an
    // object's keys.
    static constexpr auto sorted_keys = [] {
        std::array<KeyIndex, size + alias_count> a{};
        std::size_t n = 0;
        for (std::size_t i = 0; i < size; ++i) {
            a[n++] = {keys[i], i};
            if (!aliases[i].empty()) a[n++] = {aliases[i], i};
        }
        std::sort(a.begin(), a.end(), [](const KeyIndex& x, const KeyIndex& y) { return x.key < y.key; });
        return a;
    }();

    static constexpr bool valid = [] {
        for (std::size_t i = 1; i < sorted_keys.size(); ++i)
            if (sorted_keys[i - 1].key == sorted_keys[i].key) return false;
        int matched = 0;
        [&]<std::size_t... I>(std::index_sequence<I...>) { ((matched += opt_index<I>() >= 0 ? 1 : 0), ...); }(
            std::make_index_sequence<size>{});
        return matched == static_cast<int>(opt_count);
    }();
    static_assert(valid, "JSON keys of a record must be distinct, and field options must name fields listed in LF_REFLECT");
};

// --- enumerations carrying data ------------------------------------------------

template <class E>
struct Variants {
    static constexpr auto opts = lf_json_variants(core::Tag<E>{});
    using entries_t = std::remove_cvref_t<decltype(opts.entries)>;
    static constexpr std::size_t size = std::tuple_size_v<entries_t>;
    template <std::size_t K>
    using entry_t = std::tuple_element_t<K, entries_t>;
    static constexpr bool tagged = !opts.tag.empty();

    static constexpr auto names = []<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<std::string_view, size>{std::get<K>(opts.entries).name...};
    }(std::make_index_sequence<size>{});

    // The entry of alternative type A.
    template <class A>
    static constexpr std::size_t entry_of() {
        std::size_t found = size;
        [&]<std::size_t... K>(std::index_sequence<K...>) {
            ((std::is_same_v<typename entry_t<K>::alternative, A> && found == size ? (found = K, 0) : 0), ...);
        }(std::make_index_sequence<size>{});
        return found;
    }
};

// Text of "struct X with N elements" / "struct variant E::V with 1 element".
struct LenText {
    std::string_view prefix;  // "struct" or "struct variant"
    std::string_view enum_name;
    std::string_view name;
    std::size_t count;
    // The variant of an internally tagged record is named by its tag with the
    // first letter in upper case ("raster" -> ContentM::Raster).
    bool capitalize = false;
};

}  // namespace lf::records::detail
