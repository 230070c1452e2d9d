#include "records/value.h"

#include <cmath>

namespace lf::records {

void ValueBuilder::f32(float v) {
    if (std::isfinite(v)) put(static_cast<double>(v));
    else put(nullptr);
}

void ValueBuilder::f64(double v) {
    if (std::isfinite(v)) put(v);
    else put(nullptr);
}

void ValueBuilder::put(nlohmann::json v) {
    if (stack_.empty()) {
        result_ = std::move(v);
        return;
    }
    Frame& top = stack_.back();
    if (top.value.is_array()) top.value.get_ref<nlohmann::json::array_t&>().push_back(std::move(v));
    else top.value.get_ref<nlohmann::json::object_t&>().insert_or_assign(std::move(top.key), std::move(v));
}

void ValueBuilder::close() {
    nlohmann::json v = std::move(stack_.back().value);
    stack_.pop_back();
    put(std::move(v));
}

}  // namespace lf::records
