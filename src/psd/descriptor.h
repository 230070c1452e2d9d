#pragma once
// Photoshop action descriptors: a class name and identifier followed by keyed,
// typed values that may nest. Kept exactly as read (key forms, item order, unit
// codes, the bits of every double), so writing a parsed descriptor gives back
// its bytes. Always written big-endian.
//
//   Descriptor d = Descriptor{}.push("Nm  ", desc::Text{string_to_utf16("x")})
//                              .push("Opct", desc::UnitFloat{fourcc("#Prc"), 50.0});
//   if (auto* v = d.get("Opct")) if (auto* u = v->as<desc::UnitFloat>()) ...

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "psd/bytes.h"
#include "psd/psd_error.h"

namespace lf::psd {

inline constexpr std::uint64_t MAX_DESCRIPTOR_DEPTH = 64;

// A key, class identifier or enumeration type/value: a four-character code
// (stored as length 0 and four bytes) or a string (stored with its length).
struct DescKey {
    enum class Form { Code, Str };
    Form form = Form::Str;
    Bytes bytes;

    static DescKey code(const FourCC& c) { return {Form::Code, Bytes(c.begin(), c.end())}; }
    static DescKey str(std::string_view s) { return {Form::Str, Bytes(s.begin(), s.end())}; }
    // Four bytes become a code, except "warp", "list", "time", "view", "json" and "PNG8".
    static DescKey from_str(std::string_view text);
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
    bool operator==(const DescKey&) const = default;
};

struct DescClass {
    std::vector<std::uint16_t> name;
    DescKey id;
    bool operator==(const DescClass&) const = default;
};

struct DescValue;
struct DescItem;

struct Descriptor {
    std::vector<std::uint16_t> name;  // UTF-16 units as read, terminator included
    DescKey class_id = DescKey::code(fourcc("null"));
    std::vector<DescItem> items;      // duplicates allowed, order kept

    // The value of the first item whose key text matches (a four-byte text finds either form).
    const DescValue* get(std::string_view key) const;
    DescValue* get(std::string_view key);
    Descriptor push(std::string_view key, DescValue value) &&;
    Descriptor& push_back(std::string_view key, DescValue value);

    static PsdResult<Descriptor> parse(PsdReader& reader, std::uint64_t depth);
    static PsdResult<Descriptor> from_bytes(ByteView bytes);  // refuses trailing bytes
    void write(Bytes& out) const;
    Bytes to_bytes() const;
    bool operator==(const Descriptor&) const;
};

// The value kinds, in the order of their type codes.
namespace desc {

struct Property { DescClass cls; DescKey key; bool operator==(const Property&) const = default; };
struct ClassRef { DescClass cls; bool operator==(const ClassRef&) const = default; };
struct EnumRef { DescClass cls; DescKey type; DescKey value; bool operator==(const EnumRef&) const = default; };
struct Offset { DescClass cls; std::uint32_t value = 0; bool operator==(const Offset&) const = default; };
struct Identifier { std::uint32_t value = 0; bool operator==(const Identifier&) const = default; };
struct Index { std::uint32_t value = 0; bool operator==(const Index&) const = default; };
struct Name { DescClass cls; std::vector<std::uint16_t> text; bool operator==(const Name&) const = default; };
using RefItem = std::variant<Property, ClassRef, EnumRef, Offset, Identifier, Index, Name>;

struct Reference { std::vector<RefItem> items; bool operator==(const Reference&) const = default; };   // "obj "
struct Object { Descriptor value; bool operator==(const Object&) const = default; };                 // "Objc"
struct GlobalObject { Descriptor value; bool operator==(const GlobalObject&) const = default; };     // "GlbO"
struct List { std::vector<DescValue> values; bool operator==(const List&) const; };                  // "VlLs"
struct Double { double value = 0; bool operator==(const Double&) const = default; };                 // "doub"
struct UnitFloat { FourCC unit{}; double value = 0; bool operator==(const UnitFloat&) const = default; };  // "UntF"
struct UnitFloats { FourCC unit{}; std::vector<double> values; bool operator==(const UnitFloats&) const = default; };  // "UnFl"
struct Text { std::vector<std::uint16_t> units; bool operator==(const Text&) const = default; };     // "TEXT"
struct Enum { DescKey type; DescKey value; bool operator==(const Enum&) const = default; };          // "enum"
struct Integer { std::int32_t value = 0; bool operator==(const Integer&) const = default; };        // "long"
struct LargeInteger { std::int64_t value = 0; bool operator==(const LargeInteger&) const = default; };  // "comp"
struct Boolean { bool value = false; bool operator==(const Boolean&) const = default; };            // "bool"
struct Class { DescClass value; bool operator==(const Class&) const = default; };                    // "type"
struct GlobalClass { DescClass value; bool operator==(const GlobalClass&) const = default; };        // "GlbC"
struct Alias { Bytes bytes; bool operator==(const Alias&) const = default; };                        // "alis"
struct Path { Bytes bytes; bool operator==(const Path&) const = default; };                          // "Pth "
struct RawData { Bytes bytes; bool operator==(const RawData&) const = default; };                    // "tdta"
struct ObjectArray { std::uint32_t count = 0; Descriptor value; bool operator==(const ObjectArray&) const = default; };  // "ObAr"

}  // namespace desc

struct DescValue {
    using Variant = std::variant<desc::Reference, desc::Object, desc::GlobalObject, desc::List, desc::Double,
                                 desc::UnitFloat, desc::UnitFloats, desc::Text, desc::Enum, desc::Integer,
                                 desc::LargeInteger, desc::Boolean, desc::Class, desc::GlobalClass, desc::Alias,
                                 desc::Path, desc::RawData, desc::ObjectArray>;
    Variant value;

    template <class T>
    DescValue(T v) : value(std::move(v)) {}
    DescValue() : value(desc::Boolean{}) {}

    template <class T>
    const T* as() const { return std::get_if<T>(&value); }
    template <class T>
    T* as() { return std::get_if<T>(&value); }
    FourCC type_code() const;
    bool operator==(const DescValue&) const = default;
};

struct DescItem {
    DescKey key;
    DescValue value;
    bool operator==(const DescItem&) const = default;
};

struct VersionedDescriptor {
    std::uint32_t version = 16;
    Descriptor descriptor;
    bool operator==(const VersionedDescriptor&) const = default;
};

PsdResult<DescValue> read_desc_value(PsdReader& reader, const FourCC& type, std::uint64_t depth);
void write_desc_value(const DescValue& value, Bytes& out);  // the payload, without its type code
PsdResult<DescKey> read_desc_key(PsdReader& reader);
void write_desc_key(const DescKey& key, Bytes& out);
PsdResult<DescClass> read_desc_class(PsdReader& reader);
void write_desc_class(const DescClass& cls, Bytes& out);

// Version 16, then a descriptor.
PsdResult<VersionedDescriptor> read_versioned_descriptor(PsdReader& reader);
// The same over bytes; also gives how many bytes were consumed (the rest is not read).
PsdResult<std::pair<VersionedDescriptor, std::uint64_t>> parse_versioned_descriptor(ByteView bytes);
Bytes write_versioned_descriptor(const VersionedDescriptor& vd);

}  // namespace lf::psd
