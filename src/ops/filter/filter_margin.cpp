#include "ops/filter/filter_margin.h"

#include <cmath>

#include "core/saturate.h"

namespace lf::ops {
namespace {

std::int32_t plus(std::int32_t v, std::int32_t d) {
    const std::int64_t s = std::int64_t{v} + d;
    return s > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(s);
}

float non_negative(float v) { return v > 0.0f ? v : 0.0f; }  // NaN gives 0

}  // namespace

std::int32_t gaussian_margin(float radius) {
    return plus(saturating_cast<std::int32_t>(std::ceil(3.0f * non_negative(radius))), 1);
}

std::int32_t radius_margin(float radius) {
    return plus(saturating_cast<std::int32_t>(std::ceil(non_negative(radius))), 1);
}

FilterMargin filter_margin(std::uint8_t kind, float param) {
    switch (kind) {
        case 0:
        case 5:
        case 6:
        case 7:
            return {false, gaussian_margin(param)};
        case 1:
        case 4:
        case 46:
        case 47:
        case 48:
            return {false, radius_margin(param)};
        case 2: {
            const float d = std::fabs(param);
            return {false, plus(saturating_cast<std::int32_t>(std::ceil(d == d ? d * 0.5f : 0.0f)), 2)};
        }
        case 3:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
            return {true, 0};
        case 44:
            return {false, param == 0.0f ? 0 : 97};
        case 45:
            return {false, 35};
        default:
            return {false, 0};
    }
}

}  // namespace lf::ops
