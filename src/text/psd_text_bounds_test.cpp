#include "text/psd_text_bounds.h"

#include <gtest/gtest.h>

namespace lf::text {
namespace {

using psd::Descriptor;
using psd::DescValue;
namespace desc = psd::desc;

Descriptor rect_desc(DescValue left, DescValue top, DescValue right, DescValue bottom) {
    Descriptor r;
    r.push_back("Left", std::move(left));
    r.push_back("Top ", std::move(top));
    r.push_back("Rght", std::move(right));
    r.push_back("Btom", std::move(bottom));
    return r;
}

Descriptor type_desc(std::string_view key, Descriptor rect) {
    Descriptor d;
    d.push_back(key, desc::Object{std::move(rect)});
    return d;
}

const psd::FourCC kPixels = psd::fourcc("#Pxl");

TEST(PreviousTextBounds, ReadsDoublesAndUnitFloatsOfTheImportedDescriptor) {
    const Descriptor imported = type_desc(
        "bounds", rect_desc(desc::Double{1.5}, desc::UnitFloat{kPixels, -2.0}, desc::Double{30.0}, desc::Double{40.25}));
    const TypeLayerBoundsScope scope{false, std::nullopt, &imported};
    EXPECT_EQ(previous_text_bounds(scope, "bounds"), (TextBounds{1.5f, -2.0f, 30.0f, 40.25f}));
    EXPECT_FALSE(previous_text_bounds(scope, "boundingBox"));
}

TEST(PreviousTextBounds, AbsentCases) {
    const Descriptor zero =
        type_desc("bounds", rect_desc(desc::Double{0}, desc::Double{0}, desc::Double{0}, desc::Double{0}));
    const Descriptor integer_edge =
        type_desc("bounds", rect_desc(desc::Double{1}, desc::Integer{2}, desc::Double{3}, desc::Double{4}));
    const Descriptor fine =
        type_desc("bounds", rect_desc(desc::Double{1}, desc::Double{2}, desc::Double{3}, desc::Double{4}));
    Descriptor not_object;
    not_object.push_back("bounds", desc::Double{1});
    EXPECT_FALSE(previous_text_bounds({false, std::nullopt, &zero}, "bounds"));
    EXPECT_FALSE(previous_text_bounds({false, std::nullopt, &integer_edge}, "bounds"));
    EXPECT_FALSE(previous_text_bounds({false, std::nullopt, &not_object}, "bounds"));
    EXPECT_FALSE(previous_text_bounds({false, std::nullopt, nullptr}, "bounds"));
    // A text box or bounds handed to the writer take precedence over the imported ones.
    EXPECT_FALSE(previous_text_bounds({true, std::nullopt, &fine}, "bounds"));
    EXPECT_FALSE(previous_text_bounds({false, TextBounds{0, 0, 5, 5}, &fine}, "bounds"));
}

TEST(BoundsToDesc, PointsByDefaultAndThePreviousUnitWhenItHasOne) {
    const TextBounds b{1.25f, 2.0f, 3.5f, 4.0f};
    const DescValue plain = bounds_to_desc(nullptr, "bounds", b);
    const auto* object = plain.as<desc::Object>();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->value.name, std::vector<std::uint16_t>{0});
    EXPECT_EQ(object->value.class_id, psd::DescKey::from_str("bounds"));
    ASSERT_EQ(object->value.items.size(), 4u);
    const char* keys[4] = {"Left", "Top ", "Rght", "Btom"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(object->value.items[i].key, psd::DescKey::from_str(keys[i]));
        const auto* u = object->value.items[i].value.as<desc::UnitFloat>();
        ASSERT_TRUE(u);
        EXPECT_EQ(u->unit, psd::fourcc("#Pnt"));
        EXPECT_EQ(u->value, static_cast<double>(b[i]));
    }

    const Descriptor previous = type_desc(
        "bounds", rect_desc(desc::UnitFloat{kPixels, 1}, desc::Double{2}, desc::Double{3}, desc::Double{4}));
    const DescValue in_pixels = bounds_to_desc(&previous, "bounds", b);
    for (const auto& item : in_pixels.as<desc::Object>()->value.items)
        EXPECT_EQ(item.value.as<desc::UnitFloat>()->unit, kPixels);
    // The unit follows the item named by the key only.
    const DescValue other_key = bounds_to_desc(&previous, "boundingBox", b);
    EXPECT_EQ(other_key.as<desc::Object>()->value.items[0].value.as<desc::UnitFloat>()->unit, psd::fourcc("#Pnt"));
    // Written and read back through the container's own descriptor code.
    Descriptor holder;
    holder.push_back("bounds", in_pixels);
    const auto reread = Descriptor::from_bytes(holder.to_bytes());
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, holder);
}

}  // namespace
}  // namespace lf::text
