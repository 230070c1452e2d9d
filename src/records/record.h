#pragma once
// Declaring how a record is stored as JSON. Light: no JSON library included.
//
// A record with named fields needs only its field list (core/reflect.h):
//
//   struct Knot { Point anchor; Point in_ctrl; Point out_ctrl; bool smooth = false; };
//   LF_REFLECT(Knot, anchor, in_ctrl, out_ctrl, smooth)
//
// Every field is then required, except std::optional fields, which are optional
// (absent or null reads as none; in the array form the element must be there).
// Keys are the member names; the record's name in errors is the type's name.
// LF_RECORD_JSON adds what differs, field by field (Self names the record):
//
//   LF_RECORD_JSON(LayerM,
//       field(&Self::vector_mask).defaulted(),               // may be left off an array too
//       field(&Self::excluded_channels).defaulted().skip_if_default(),
//       field(&Self::blend_if).defaulted().skip_if(&BlendIf::all_neutral),
//       field(&Self::knockout).defaulted().skip_if_default())
//
//   LF_RECORD_JSON(SurfaceM, field(&Self::default_pixel).key("default"))
//   LF_RECORD_JSON(CharStyle, all_defaulted(), field(&Self::style_sheet).skip_if_none())
//
// Field options:
//   .key("k")             JSON key other than the member name
//   .alias("k")           a second key the reader takes for the field (one of
//                         the two at most: both give "duplicate field")
//   .defaulted()          absent (or left off the end of an array) takes the
//                         member's value in a default-constructed record
//   .defaulted_by(fn)     ... takes fn() instead
//   .skip_if_default()    the writer leaves the key out while it holds its default
//   .skip_if_none()       the writer leaves an empty optional out (else: null)
//   .skip_if(pred)        the writer leaves the key out while pred(value) holds
//   .expect("usize")      the integer type's name in error texts
// Record options: all_defaulted() (every field defaulted), name("X").
//
// Enumerations of plain values (LF_ENUM) are stored by variant name. Names that
// differ from the enumerators: LF_JSON_ENUM_NAMES(E, "raster", "group", ...).
//
// Enumerations carrying data are std::variant aliases (or classes derived from
// a std::variant) of distinct alternative types, declared with their variant
// names in order:
//
//   struct Blank {};  struct VideoFile { std::string path; };  LF_REFLECT(VideoFile, path)
//   using VideoSource = std::variant<Blank, VideoFile>;
//   LF_JSON_ENUM(VideoSource, unit<Blank>("Blank"), fields<VideoFile>("File"))
//
//   unit<A>("N")               the variant carries nothing: "N", {"N": null}
//   fields<A>("N")             A's fields: {"N": {...}} ("struct variant E::N ...")
//   newtype<A>("N")            one value, the whole A: {"N": <A>}
//   newtype<A>("N", &A::m)     one value, the member m of A: {"N": <m>}
//
// Internally tagged records name their tag key:
//
//   LF_JSON_TAGGED(ContentM, "kind", fields<RasterContent>("raster"), fields<GroupContent>("group"))
//
// Both macros go in the namespace of the record (or of the alternatives), after
// LF_REFLECT. A type with a form of its own provides, in its namespace,
//   bool lf_json_read(lf::core::Tag<T>, const nlohmann::json&, T&, lf::records::ReadContext&);
//   template <class Sink> void lf_json_write(lf::core::Tag<T>, Sink&, const T&);

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include "core/reflect.h"

namespace lf::records {

// For declaring lf_json_read hooks without the JSON library (records/read.h).
struct ReadContext;

struct NoPredicate {};
struct SkipIfDefault {};
struct SkipIfNone {};

template <class T, class M, class Skip = NoPredicate, class DefaultFn = NoPredicate>
struct FieldOpts {
    using record_type = T;
    using member_type = M;
    using skip_type = Skip;
    using default_fn_type = DefaultFn;

    M T::*member;
    std::string_view key_override{};
    std::string_view expect_override{};
    std::string_view alias_key{};
    bool is_defaulted = false;
    Skip skip{};
    DefaultFn default_fn{};

    constexpr FieldOpts key(std::string_view k) const {
        auto r = *this;
        r.key_override = k;
        return r;
    }
    constexpr FieldOpts expect(std::string_view name) const {
        auto r = *this;
        r.expect_override = name;
        return r;
    }
    constexpr FieldOpts alias(std::string_view k) const {
        auto r = *this;
        r.alias_key = k;
        return r;
    }
    constexpr FieldOpts defaulted() const {
        auto r = *this;
        r.is_defaulted = true;
        return r;
    }
    template <class Fn>
    constexpr FieldOpts<T, M, Skip, Fn> defaulted_by(Fn fn) const {
        return {member, key_override, expect_override, alias_key, true, skip, fn};
    }
    template <class Pred>
    constexpr FieldOpts<T, M, Pred, DefaultFn> skip_if(Pred pred) const {
        return {member, key_override, expect_override, alias_key, is_defaulted, pred, default_fn};
    }
    constexpr FieldOpts<T, M, SkipIfDefault, DefaultFn> skip_if_default() const { return skip_if(SkipIfDefault{}); }
    constexpr FieldOpts<T, M, SkipIfNone, DefaultFn> skip_if_none() const { return skip_if(SkipIfNone{}); }
};

struct AllDefaulted {};
struct RecordName {
    std::string_view name;
};

template <class T, class... Opts>
struct RecordOpts {
    bool all_defaulted = false;
    std::string_view name{};
    std::tuple<Opts...> fields;
};

namespace detail {
template <class T>
constexpr void apply_record_opt(bool& all_defaulted, std::string_view&, AllDefaulted) {
    all_defaulted = true;
}
template <class T>
constexpr void apply_record_opt(bool&, std::string_view& name, RecordName n) {
    name = n.name;
}
template <class T, class Opt>
constexpr void apply_record_opt(bool&, std::string_view&, const Opt&) {}

template <class Opt>
constexpr auto field_opt_tuple(const Opt& o) {
    if constexpr (std::is_same_v<Opt, AllDefaulted> || std::is_same_v<Opt, RecordName>) return std::tuple<>{};
    else return std::tuple<Opt>{o};
}
}  // namespace detail

template <class T, class... Args>
constexpr auto record_opts(Args... args) {
    auto fields = std::tuple_cat(detail::field_opt_tuple(args)...);
    bool all = false;
    std::string_view name;
    (detail::apply_record_opt<T>(all, name, args), ...);
    return [&]<class... F>(std::tuple<F...> f) {
        static_assert((std::is_same_v<typename F::record_type, T> && ...), "field options name members of another record");
        return RecordOpts<T, F...>{all, name, f};
    }(fields);
}

// --- enumerations carrying data ------------------------------------------------

enum class VariantKind : unsigned char { Unit, Newtype, Fields };

template <class A, VariantKind K, class M = void>
struct VariantEntry {
    using alternative = A;
    static constexpr VariantKind kind = K;
    std::string_view name;
    M A::*member = nullptr;  // Newtype of one member
};

template <class A, VariantKind K>
struct VariantEntry<A, K, void> {
    using alternative = A;
    static constexpr VariantKind kind = K;
    std::string_view name;
};

template <class E, class... Entries>
struct VariantOpts {
    std::string_view name;  // the enumeration's name in error texts
    std::string_view tag;   // internally tagged: the tag key; else empty
    std::tuple<Entries...> entries;
};

template <class E, class... Entries>
constexpr VariantOpts<E, Entries...> variant_opts(std::string_view name, std::string_view tag, Entries... e) {
    return {name, tag, std::tuple<Entries...>(e...)};
}

// The names usable inside the declaration macros.
namespace decl {

template <class T, class M>
constexpr FieldOpts<T, M> field(M T::*member) {
    return {member};
}
constexpr AllDefaulted all_defaulted() { return {}; }
constexpr RecordName name(std::string_view n) { return {n}; }

template <class A>
constexpr VariantEntry<A, VariantKind::Unit> unit(std::string_view name) {
    return {name};
}
template <class A>
constexpr VariantEntry<A, VariantKind::Fields> fields(std::string_view name) {
    return {name};
}
template <class A>
constexpr VariantEntry<A, VariantKind::Newtype> newtype(std::string_view name) {
    return {name};
}
template <class A, class M>
constexpr VariantEntry<A, VariantKind::Newtype, M> newtype(std::string_view name, M A::*member) {
    return {name, member};
}

}  // namespace decl

// --- lookups used by the readers and writers -------------------------------------

template <class T>
concept HasRecordOpts = requires { lf_record_json(core::Tag<T>{}); };

template <class E>
concept HasJsonNames = requires { lf_json_enum_names(core::Tag<E>{}); };

template <class E>
concept JsonVariant = requires { lf_json_variants(core::Tag<E>{}); };

template <class E>
concept PlainEnum = std::is_enum_v<E> && (HasJsonNames<E> || core::NamedEnum<E>);

template <PlainEnum E>
constexpr auto enum_json_names() {
    if constexpr (HasJsonNames<E>) return lf_json_enum_names(core::Tag<E>{});
    else return lf_enum_names(core::Tag<E>{});
}

}  // namespace lf::records

#define LF_RECORD_JSON(T, ...)                                                \
    [[maybe_unused]] constexpr auto lf_record_json(::lf::core::Tag<T>) {      \
        using ::lf::records::decl::field, ::lf::records::decl::all_defaulted, \
            ::lf::records::decl::name;                                        \
        using Self [[maybe_unused]] = T;                                      \
        return ::lf::records::record_opts<T>(__VA_ARGS__);                    \
    }

#define LF_JSON_ENUM_NAMES(E, ...)                                                 \
    [[maybe_unused]] constexpr auto lf_json_enum_names(::lf::core::Tag<E>) {       \
        return std::to_array<std::string_view>({__VA_ARGS__});                     \
    }

#define LF_JSON_ENUM(E, ...)                                                       \
    [[maybe_unused]] constexpr auto lf_json_variants(::lf::core::Tag<E>) {         \
        using ::lf::records::decl::unit, ::lf::records::decl::fields,              \
            ::lf::records::decl::newtype;                                          \
        return ::lf::records::variant_opts<E>(#E, {}, __VA_ARGS__);                \
    }

#define LF_JSON_TAGGED(E, tag_key, ...)                                            \
    [[maybe_unused]] constexpr auto lf_json_variants(::lf::core::Tag<E>) {         \
        using ::lf::records::decl::unit, ::lf::records::decl::fields,              \
            ::lf::records::decl::newtype;                                          \
        return ::lf::records::variant_opts<E>(#E, tag_key, __VA_ARGS__);           \
    }
