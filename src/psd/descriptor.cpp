#include "psd/descriptor.h"

#include <fmt/format.h>

namespace lf::psd {

namespace {

PsdError too_deep() { return PsdError::limit("descriptor nesting too deep"); }

// Checks that n elements of `each` bytes can still be present.
PsdResult<void> check_count(const PsdReader& r, std::uint64_t n, std::uint64_t each) {
    if (r.remaining() / each < n || r.remaining() < n * each) return std::unexpected(r.end_error(n * each));
    return {};
}

}  // namespace

DescKey DescKey::from_str(std::string_view text) {
    static constexpr std::string_view kept[] = {"warp", "list", "time", "view", "json", "PNG8"};
    if (text.size() == 4) {
        for (auto k : kept)
            if (k == text) return str(text);
        return {Form::Code, Bytes(text.begin(), text.end())};
    }
    return str(text);
}

bool Descriptor::operator==(const Descriptor&) const = default;
bool desc::List::operator==(const List&) const = default;

const DescValue* Descriptor::get(std::string_view key) const {
    for (const auto& item : items)
        if (item.key.text() == key) return &item.value;
    return nullptr;
}

DescValue* Descriptor::get(std::string_view key) {
    for (auto& item : items)
        if (item.key.text() == key) return &item.value;
    return nullptr;
}

Descriptor Descriptor::push(std::string_view key, DescValue value) && {
    items.push_back({DescKey::from_str(key), std::move(value)});
    return std::move(*this);
}

Descriptor& Descriptor::push_back(std::string_view key, DescValue value) {
    items.push_back({DescKey::from_str(key), std::move(value)});
    return *this;
}

PsdResult<DescKey> read_desc_key(PsdReader& r) {
    LF_PSD_LET(std::uint32_t len, r.read_u32());
    if (len == 0) {
        LF_PSD_LET(FourCC c, r.read_code());
        return DescKey::code(c);
    }
    LF_PSD_LET(ByteView b, r.take(len));
    return DescKey{DescKey::Form::Str, Bytes(b.begin(), b.end())};
}

void write_desc_key(const DescKey& key, Bytes& out) {
    if (key.form == DescKey::Form::Code && key.bytes.size() == 4) {
        write_u32(out, 0);
    } else {
        write_u32(out, static_cast<std::uint32_t>(key.bytes.size()));
    }
    write_bytes(out, key.bytes);
}

PsdResult<DescClass> read_desc_class(PsdReader& r) {
    DescClass c;
    LF_PSD_LET(c.name, r.read_unicode_units());
    LF_PSD_LET(c.id, read_desc_key(r));
    return c;
}

void write_desc_class(const DescClass& cls, Bytes& out) {
    write_unicode_units(out, cls.name);
    write_desc_key(cls.id, out);
}

PsdResult<Descriptor> Descriptor::parse(PsdReader& r, std::uint64_t depth) {
    if (depth > MAX_DESCRIPTOR_DEPTH) return std::unexpected(too_deep());
    Descriptor d;
    LF_PSD_LET(d.name, r.read_unicode_units());
    LF_PSD_LET(d.class_id, read_desc_key(r));
    LF_PSD_LET(std::uint32_t n, r.read_u32());
    LF_PSD_TRY(check_count(r, n, 10));
    d.items.reserve(capped_capacity(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        LF_PSD_LET(DescKey key, read_desc_key(r));
        if (depth >= MAX_DESCRIPTOR_DEPTH) return std::unexpected(too_deep());
        LF_PSD_LET(FourCC type, r.read_code());
        LF_PSD_LET(DescValue value, read_desc_value(r, type, depth + 1));
        d.items.push_back({std::move(key), std::move(value)});
    }
    return d;
}

PsdResult<Descriptor> Descriptor::from_bytes(ByteView bytes) {
    PsdReader r(bytes);
    LF_PSD_LET(Descriptor d, parse(r, 0));
    if (r.remaining() != 0) return std::unexpected(PsdError::invalid("trailing bytes after descriptor"));
    return d;
}

namespace {

PsdResult<desc::RefItem> read_ref_item(PsdReader& r) {
    LF_PSD_LET(FourCC t, r.read_code());
    if (t == fourcc("prop")) {
        desc::Property p;
        LF_PSD_LET(p.cls, read_desc_class(r));
        LF_PSD_LET(p.key, read_desc_key(r));
        return p;
    }
    if (t == fourcc("Clss")) {
        desc::ClassRef c;
        LF_PSD_LET(c.cls, read_desc_class(r));
        return c;
    }
    if (t == fourcc("Enmr")) {
        desc::EnumRef e;
        LF_PSD_LET(e.cls, read_desc_class(r));
        LF_PSD_LET(e.type, read_desc_key(r));
        LF_PSD_LET(e.value, read_desc_key(r));
        return e;
    }
    if (t == fourcc("rele")) {
        desc::Offset o;
        LF_PSD_LET(o.cls, read_desc_class(r));
        LF_PSD_LET(o.value, r.read_u32());
        return o;
    }
    if (t == fourcc("Idnt")) {
        LF_PSD_LET(std::uint32_t v, r.read_u32());
        return desc::Identifier{v};
    }
    if (t == fourcc("indx")) {
        LF_PSD_LET(std::uint32_t v, r.read_u32());
        return desc::Index{v};
    }
    if (t == fourcc("name")) {
        desc::Name nm;
        LF_PSD_LET(nm.cls, read_desc_class(r));
        LF_PSD_LET(nm.text, r.read_unicode_units());
        return nm;
    }
    return std::unexpected(PsdError::unsupported(fmt::format("reference item type {}", fourcc_text(t))));
}

PsdResult<Bytes> read_blob(PsdReader& r) {
    LF_PSD_LET(std::uint32_t len, r.read_u32());
    LF_PSD_LET(ByteView b, r.take(len));
    return Bytes(b.begin(), b.end());
}

}  // namespace

PsdResult<DescValue> read_desc_value(PsdReader& r, const FourCC& t, std::uint64_t depth) {
    if (t == fourcc("obj ")) {
        LF_PSD_LET(std::uint32_t n, r.read_u32());
        LF_PSD_TRY(check_count(r, n, 8));
        desc::Reference ref;
        ref.items.reserve(capped_capacity(n));
        for (std::uint32_t i = 0; i < n; ++i) {
            LF_PSD_LET(desc::RefItem item, read_ref_item(r));
            ref.items.push_back(std::move(item));
        }
        return ref;
    }
    if (t == fourcc("Objc")) {
        LF_PSD_LET(Descriptor d, Descriptor::parse(r, depth + 1));
        return desc::Object{std::move(d)};
    }
    if (t == fourcc("GlbO")) {
        LF_PSD_LET(Descriptor d, Descriptor::parse(r, depth + 1));
        return desc::GlobalObject{std::move(d)};
    }
    if (t == fourcc("VlLs")) {
        LF_PSD_LET(std::uint32_t n, r.read_u32());
        LF_PSD_TRY(check_count(r, n, 4));
        desc::List list;
        list.values.reserve(capped_capacity(n));
        for (std::uint32_t i = 0; i < n; ++i) {
            if (depth > MAX_DESCRIPTOR_DEPTH - 1) return std::unexpected(too_deep());
            LF_PSD_LET(FourCC et, r.read_code());
            LF_PSD_LET(DescValue v, read_desc_value(r, et, depth + 1));
            list.values.push_back(std::move(v));
        }
        return list;
    }
    if (t == fourcc("doub")) {
        LF_PSD_LET(double v, r.read_f64());
        return desc::Double{v};
    }
    if (t == fourcc("UntF")) {
        desc::UnitFloat u;
        LF_PSD_LET(u.unit, r.read_code());
        LF_PSD_LET(u.value, r.read_f64());
        return u;
    }
    if (t == fourcc("UnFl")) {
        desc::UnitFloats u;
        LF_PSD_LET(u.unit, r.read_code());
        LF_PSD_LET(std::uint32_t n, r.read_u32());
        LF_PSD_TRY(check_count(r, n, 8));
        u.values.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) u.values.push_back(*r.read_f64());
        return u;
    }
    if (t == fourcc("TEXT")) {
        LF_PSD_LET(auto units, r.read_unicode_units());
        return desc::Text{std::move(units)};
    }
    if (t == fourcc("enum")) {
        desc::Enum e;
        LF_PSD_LET(e.type, read_desc_key(r));
        LF_PSD_LET(e.value, read_desc_key(r));
        return e;
    }
    if (t == fourcc("long")) {
        LF_PSD_LET(std::int32_t v, r.read_i32());
        return desc::Integer{v};
    }
    if (t == fourcc("comp")) {
        LF_PSD_LET(std::int64_t v, r.read_i64());
        return desc::LargeInteger{v};
    }
    if (t == fourcc("bool")) {
        LF_PSD_LET(std::uint8_t v, r.read_u8());
        return desc::Boolean{v != 0};
    }
    if (t == fourcc("type") || t == fourcc("GlbC")) {
        LF_PSD_LET(DescClass c, read_desc_class(r));
        if (t == fourcc("type")) return desc::Class{std::move(c)};
        return desc::GlobalClass{std::move(c)};
    }
    if (t == fourcc("alis")) {
        LF_PSD_LET(Bytes b, read_blob(r));
        return desc::Alias{std::move(b)};
    }
    if (t == fourcc("Pth ")) {
        LF_PSD_LET(Bytes b, read_blob(r));
        return desc::Path{std::move(b)};
    }
    if (t == fourcc("tdta")) {
        LF_PSD_LET(Bytes b, read_blob(r));
        return desc::RawData{std::move(b)};
    }
    if (t == fourcc("ObAr")) {
        desc::ObjectArray a;
        LF_PSD_LET(a.count, r.read_u32());
        LF_PSD_LET(a.value, Descriptor::parse(r, depth + 1));
        return a;
    }
    return std::unexpected(PsdError::unsupported(fmt::format("descriptor OSType {}", fourcc_text(t))));
}

FourCC DescValue::type_code() const {
    static constexpr FourCC codes[] = {fourcc("obj "), fourcc("Objc"), fourcc("GlbO"), fourcc("VlLs"), fourcc("doub"),
                                       fourcc("UntF"), fourcc("UnFl"), fourcc("TEXT"), fourcc("enum"), fourcc("long"),
                                       fourcc("comp"), fourcc("bool"), fourcc("type"), fourcc("GlbC"), fourcc("alis"),
                                       fourcc("Pth "), fourcc("tdta"), fourcc("ObAr")};
    return codes[value.index()];
}

namespace {

void write_ref_item(const desc::RefItem& item, Bytes& out) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, desc::Property>) {
                write_code(out, fourcc("prop"));
                write_desc_class(v.cls, out);
                write_desc_key(v.key, out);
            } else if constexpr (std::is_same_v<T, desc::ClassRef>) {
                write_code(out, fourcc("Clss"));
                write_desc_class(v.cls, out);
            } else if constexpr (std::is_same_v<T, desc::EnumRef>) {
                write_code(out, fourcc("Enmr"));
                write_desc_class(v.cls, out);
                write_desc_key(v.type, out);
                write_desc_key(v.value, out);
            } else if constexpr (std::is_same_v<T, desc::Offset>) {
                write_code(out, fourcc("rele"));
                write_desc_class(v.cls, out);
                write_u32(out, v.value);
            } else if constexpr (std::is_same_v<T, desc::Identifier>) {
                write_code(out, fourcc("Idnt"));
                write_u32(out, v.value);
            } else if constexpr (std::is_same_v<T, desc::Index>) {
                write_code(out, fourcc("indx"));
                write_u32(out, v.value);
            } else {
                write_code(out, fourcc("name"));
                write_desc_class(v.cls, out);
                write_unicode_units(out, v.text);
            }
        },
        item);
}

void write_blob(const Bytes& b, Bytes& out) {
    write_u32(out, static_cast<std::uint32_t>(b.size()));
    write_bytes(out, b);
}

}  // namespace

void write_desc_value(const DescValue& value, Bytes& out) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, desc::Reference>) {
                write_u32(out, static_cast<std::uint32_t>(v.items.size()));
                for (const auto& item : v.items) write_ref_item(item, out);
            } else if constexpr (std::is_same_v<T, desc::Object> || std::is_same_v<T, desc::GlobalObject>) {
                v.value.write(out);
            } else if constexpr (std::is_same_v<T, desc::List>) {
                write_u32(out, static_cast<std::uint32_t>(v.values.size()));
                for (const auto& e : v.values) {
                    write_code(out, e.type_code());
                    write_desc_value(e, out);
                }
            } else if constexpr (std::is_same_v<T, desc::Double>) {
                write_f64(out, v.value);
            } else if constexpr (std::is_same_v<T, desc::UnitFloat>) {
                write_code(out, v.unit);
                write_f64(out, v.value);
            } else if constexpr (std::is_same_v<T, desc::UnitFloats>) {
                write_code(out, v.unit);
                write_u32(out, static_cast<std::uint32_t>(v.values.size()));
                for (double d : v.values) write_f64(out, d);
            } else if constexpr (std::is_same_v<T, desc::Text>) {
                write_unicode_units(out, v.units);
            } else if constexpr (std::is_same_v<T, desc::Enum>) {
                write_desc_key(v.type, out);
                write_desc_key(v.value, out);
            } else if constexpr (std::is_same_v<T, desc::Integer>) {
                write_i32(out, v.value);
            } else if constexpr (std::is_same_v<T, desc::LargeInteger>) {
                write_i64(out, v.value);
            } else if constexpr (std::is_same_v<T, desc::Boolean>) {
                write_u8(out, v.value ? 1 : 0);
            } else if constexpr (std::is_same_v<T, desc::Class> || std::is_same_v<T, desc::GlobalClass>) {
                write_desc_class(v.value, out);
            } else if constexpr (std::is_same_v<T, desc::Alias> || std::is_same_v<T, desc::Path> ||
                                 std::is_same_v<T, desc::RawData>) {
                write_blob(v.bytes, out);
            } else {
                static_assert(std::is_same_v<T, desc::ObjectArray>);
                write_u32(out, v.count);
                v.value.write(out);
            }
        },
        value.value);
}

void Descriptor::write(Bytes& out) const {
    write_unicode_units(out, name);
    write_desc_key(class_id, out);
    write_u32(out, static_cast<std::uint32_t>(items.size()));
    for (const auto& item : items) {
        write_desc_key(item.key, out);
        write_code(out, item.value.type_code());
        write_desc_value(item.value, out);
    }
}

Bytes Descriptor::to_bytes() const {
    Bytes out;
    write(out);
    return out;
}

PsdResult<VersionedDescriptor> read_versioned_descriptor(PsdReader& r) {
    LF_PSD_LET(std::uint32_t version, r.read_u32());
    if (version != 16) return std::unexpected(PsdError::invalid(fmt::format("descriptor version {}, expected 16", version)));
    LF_PSD_LET(Descriptor d, Descriptor::parse(r, 0));
    return VersionedDescriptor{version, std::move(d)};
}

PsdResult<std::pair<VersionedDescriptor, std::uint64_t>> parse_versioned_descriptor(ByteView bytes) {
    PsdReader r(bytes);
    LF_PSD_LET(VersionedDescriptor vd, read_versioned_descriptor(r));
    return std::pair{std::move(vd), r.pos()};
}

Bytes write_versioned_descriptor(const VersionedDescriptor& vd) {
    Bytes out;
    write_u32(out, vd.version);
    vd.descriptor.write(out);
    return out;
}

}  // namespace lf::psd
