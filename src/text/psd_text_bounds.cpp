#include "text/psd_text_bounds.h"

namespace lf::text {

namespace {

std::optional<double> edge_value(const psd::Descriptor& d, std::string_view key) {
    const psd::DescValue* v = d.get(key);
    if (!v) return std::nullopt;
    if (const auto* dbl = v->as<psd::desc::Double>()) return dbl->value;
    if (const auto* unit = v->as<psd::desc::UnitFloat>()) return unit->value;
    return std::nullopt;
}

const psd::Descriptor* object_item(const psd::Descriptor& d, std::string_view key) {
    const psd::DescValue* v = d.get(key);
    if (!v) return nullptr;
    const auto* object = v->as<psd::desc::Object>();
    return object ? &object->value : nullptr;
}

}  // namespace

std::optional<TextBounds> previous_text_bounds(const TypeLayerBoundsScope& scope, std::string_view key) {
    if (scope.has_text_box || scope.given_bounds || !scope.imported) return std::nullopt;
    const psd::Descriptor* rect = object_item(*scope.imported, key);
    if (!rect) return std::nullopt;
    TextBounds bounds{};
    const std::string_view edges[4] = {"Left", "Top ", "Rght", "Btom"};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<double> value = edge_value(*rect, edges[i]);
        if (!value) return std::nullopt;
        bounds[i] = static_cast<float>(*value);
    }
    if (bounds[0] == 0.0f && bounds[1] == 0.0f && bounds[2] == 0.0f && bounds[3] == 0.0f) return std::nullopt;
    return bounds;
}

psd::DescValue bounds_to_desc(const psd::Descriptor* previous, std::string_view key, const TextBounds& bounds) {
    psd::FourCC unit = psd::fourcc("#Pnt");
    if (previous) {
        if (const psd::Descriptor* rect = object_item(*previous, key)) {
            // A four-byte text finds "Left" in either key form.
            if (const psd::DescValue* left = rect->get("Left"))
                if (const auto* u = left->as<psd::desc::UnitFloat>()) unit = u->unit;
        }
    }
    psd::Descriptor d;
    d.name = {0};
    d.class_id = psd::DescKey::from_str(key);
    d.push_back("Left", psd::desc::UnitFloat{unit, static_cast<double>(bounds[0])});
    d.push_back("Top ", psd::desc::UnitFloat{unit, static_cast<double>(bounds[1])});
    d.push_back("Rght", psd::desc::UnitFloat{unit, static_cast<double>(bounds[2])});
    d.push_back("Btom", psd::desc::UnitFloat{unit, static_cast<double>(bounds[3])});
    return psd::desc::Object{std::move(d)};
}

}  // namespace lf::text
