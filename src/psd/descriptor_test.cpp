#include "psd/descriptor.h"

#include <cstring>

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

DescClass cls(const char* id) { return {string_to_utf16_nul("c"), DescKey::from_str(id)}; }

// A descriptor holding one value of every kind, every reference item and both key forms.
Descriptor every_kind() {
    desc::Reference ref{{desc::Property{cls("Lyr "), DescKey::from_str("Nm  ")}, desc::ClassRef{cls("Lyr ")},
                         desc::EnumRef{cls("Lyr "), DescKey::from_str("Ordn"), DescKey::from_str("Trgt")},
                         desc::Offset{cls("Lyr "), 7}, desc::Identifier{42}, desc::Index{3},
                         desc::Name{cls("Lyr "), string_to_utf16("Layer 1")}}};
    Descriptor inner = Descriptor{}.push("Rd  ", desc::Double{255.0}).push("Grn ", desc::Double{-0.0});
    inner.class_id = DescKey::from_str("RGBC");
    Descriptor d = Descriptor{}
                       .push("null", ref)
                       .push("Clr ", desc::Object{inner})
                       .push("glob", desc::GlobalObject{inner})
                       .push("list", desc::List{{desc::Integer{1}, desc::Text{string_to_utf16("x")}}})
                       .push("Opct", desc::UnitFloat{fourcc("#Prc"), 50.0})
                       .push("Pts ", desc::UnitFloats{fourcc("#Pxl"), {1.5, 2.5, 3.5}})
                       .push("Nm  ", desc::Text{string_to_utf16_nul("Ébène")})
                       .push("Md  ", desc::Enum{DescKey::from_str("BlnM"), DescKey::str("linearBurn")})
                       .push("long", desc::Integer{-5})
                       .push("comp", desc::LargeInteger{-(1ll << 40)})
                       .push("bool", desc::Boolean{true})
                       .push("type", desc::Class{cls("Lyr ")})
                       .push("GlbC", desc::GlobalClass{cls("Lyr ")})
                       .push("alis", desc::Alias{{1, 2, 3}})
                       .push("Pth ", desc::Path{{4, 5}})
                       .push("tdta", desc::RawData{{6}})
                       .push("ObAr", desc::ObjectArray{2, inner});
    d.name = string_to_utf16_nul("All");
    d.class_id = DescKey::str("null");  // a four-byte string key stays a string key
    return d;
}

TEST(Descriptor, EveryValueKindRoundTrips) {
    const Descriptor d = every_kind();
    const Bytes bytes = d.to_bytes();
    auto back = Descriptor::from_bytes(bytes);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, d);
    EXPECT_EQ(back->to_bytes(), bytes);
    EXPECT_EQ(back->class_id.form, DescKey::Form::Str);
    // The class id "null" is stored with length 4, not as a code.
    const std::size_t after_name = 4 + 2 * 4;
    EXPECT_EQ(bytes[after_name + 3], 4);
}

TEST(Descriptor, KeysAndLookup) {
    EXPECT_EQ(DescKey::from_str("Clr ").form, DescKey::Form::Code);
    EXPECT_EQ(DescKey::from_str("warp").form, DescKey::Form::Str);
    EXPECT_EQ(DescKey::from_str(""), DescKey::str(""));
    Descriptor d;
    d.items.push_back({DescKey::str("Clr "), desc::Integer{1}});
    d.items.push_back({DescKey::code(fourcc("Clr ")), desc::Integer{2}});
    ASSERT_NE(d.get("Clr "), nullptr);
    EXPECT_EQ(d.get("Clr ")->as<desc::Integer>()->value, 1);
    EXPECT_EQ(d.get("none"), nullptr);
}

TEST(Descriptor, BooleanByteAndForgedCounts) {
    Bytes bytes = Descriptor{}.push("bool", desc::Boolean{true}).to_bytes();
    bytes.back() = 2;
    auto d = Descriptor::from_bytes(bytes);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->get("bool")->as<desc::Boolean>()->value);
    EXPECT_EQ(d->to_bytes().back(), 1);

    Bytes forged;
    write_u32(forged, 0);  // empty name
    write_u32(forged, 0);
    write_code(forged, fourcc("null"));
    write_u32(forged, 100);
    forged.resize(forged.size() + 500, 0);
    EXPECT_EQ(Descriptor::from_bytes(forged).error(), PsdError::unexpected_end(16, 500));
}

Bytes nested(int levels, bool innermost_item) {
    Descriptor d;
    if (innermost_item) d.push_back("long", desc::Integer{1});
    for (int i = 0; i < levels; ++i) d = Descriptor{}.push("Objc", desc::Object{d});
    return d.to_bytes();
}

TEST(Descriptor, NestingLimit) {
    EXPECT_TRUE(Descriptor::from_bytes(nested(32, false)));
    EXPECT_EQ(Descriptor::from_bytes(nested(32, true)).error().message(), "limit exceeded: descriptor nesting too deep");
    EXPECT_EQ(Descriptor::from_bytes(nested(33, false)).error().message(), "limit exceeded: descriptor nesting too deep");
    // Lists count one level per element: a list at depth 63 may hold elements, one below may not.
    desc::List list{{desc::Integer{1}}};
    DescValue v = list;
    for (int i = 0; i < 70; ++i) v = desc::List{{v}};
    EXPECT_EQ(Descriptor::from_bytes(Descriptor{}.push("VlLs", v).to_bytes()).error().message(),
              "limit exceeded: descriptor nesting too deep");
}

TEST(Descriptor, UnknownTypesAndVersions) {
    Bytes bytes = Descriptor{}.push("long", desc::Integer{1}).to_bytes();
    std::memcpy(bytes.data() + bytes.size() - 8, "abcd", 4);
    EXPECT_EQ(Descriptor::from_bytes(bytes).error().message(), "unsupported: descriptor OSType abcd");
    Bytes ref = Descriptor{}.push("null", desc::Reference{{desc::Index{1}}}).to_bytes();
    std::memcpy(ref.data() + ref.size() - 8, "\xFFzzz", 4);
    EXPECT_EQ(Descriptor::from_bytes(ref).error().message(), "unsupported: reference item type \xEF\xBF\xBDzzz");

    Bytes v17;
    write_u32(v17, 17);
    PsdReader r(v17);
    EXPECT_EQ(read_versioned_descriptor(r).error().message(), "invalid data: descriptor version 17, expected 16");

    Bytes body = every_kind().to_bytes();
    body.push_back(0);
    EXPECT_EQ(Descriptor::from_bytes(body).error().message(), "invalid data: trailing bytes after descriptor");
    Bytes versioned = write_versioned_descriptor({16, every_kind()});
    versioned.push_back(0);
    auto parsed = parse_versioned_descriptor(versioned);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->second, versioned.size() - 1);
}

TEST(Descriptor, EveryTruncationFailsWithEndOfData) {
    const Bytes bytes = every_kind().to_bytes();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto r = Descriptor::from_bytes(ByteView(bytes).first(n));
        ASSERT_FALSE(r) << n;
        EXPECT_EQ(r.error().kind, PsdError::Kind::UnexpectedEnd) << n;
    }
}

}  // namespace
}  // namespace lf::psd
