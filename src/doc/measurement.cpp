#include "doc/measurement.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/saturate.h"

namespace lf::doc {

bool MeasurementScale::is_default() const {
    return pixel_length == 1.0 && logical_length == 1.0 && units == "pixels";
}

namespace {
std::string non_finite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-inf" : "inf";
}
}  // namespace

std::string MeasurementScale::describe() const {
    std::string out;
    const double p = pixel_length;
    if (std::isfinite(p) && p == std::trunc(p)) {
        out = std::to_string(saturating_cast<std::int64_t>(p));
    } else if (!std::isfinite(p)) {
        out = non_finite(p);
    } else {
        // Shortest digits that read back to the same value, never in exponent form.
        char buf[1100];
        const auto r = std::to_chars(buf, buf + sizeof buf, p, std::chars_format::fixed);
        out.assign(buf, r.ptr);
    }
    out += " pixels = ";
    out += std::isfinite(logical_length) ? fmt::format("{:.4f}", logical_length) : non_finite(logical_length);
    out += ' ';
    out += units;
    return out;
}

}  // namespace lf::doc
