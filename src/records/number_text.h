#pragma once
// Number text of stored records: the shortest decimal digits that read back to
// the same value at the value's own width, laid out in plain notation inside a
// fixed exponent range (f32: 1e-6 .. 1e12, f64: 1e-5 .. 1e15) and in
// scientific notation with a signed exponent outside it:
//
//   1.0   0.1   12.5   1000000000000.0   1e+13   1e-7   3.4028235e+38   -0.0
//
// Non-finite values have no number text: the text writer stores them as finite
// values, the value-tree builder as null.

#include <string>

namespace lf::records {

// Appends the number text of a finite value (callers handle NaN and infinities).
void append_f32(std::string& out, float v);
void append_f64(std::string& out, double v);

std::string f32_text(float v);
std::string f64_text(double v);

}  // namespace lf::records
