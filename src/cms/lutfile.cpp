#include "cms/lutfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "cms/transform.h"

namespace lf::cms {

namespace {

using Fields = std::vector<std::string_view>;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ci(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (lower(s[s.size() - suffix.size() + i]) != suffix[i]) return false;
    }
    return true;
}

bool equals_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Splits at Unicode white space (the text is valid UTF-8).
Fields split_fields(std::string_view line) {
    Fields out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::string_view rest = trim_unicode_start(line.substr(i));
        i = line.size() - rest.size();
        if (i >= line.size()) break;
        // The field runs until the next white space.
        std::size_t j = i;
        while (j < line.size()) {
            const std::string_view tail = line.substr(j);
            if (trim_unicode_start(tail).size() != tail.size()) break;
            // Step over one UTF-8 character.
            const unsigned char c = static_cast<unsigned char>(line[j]);
            j += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        }
        j = std::min(j, line.size());
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Cleaned lines: comments from '#' removed, trimmed, empty ones dropped.
std::vector<std::string> clean_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::string t = trim_unicode(line);
        if (!t.empty()) lines.push_back(std::move(t));
        if (last) break;
        start = end + 1;
    }
    return lines;
}

// A decimal number (optional sign, digits with an optional point, optional
// exponent) or inf/infinity/nan in any case.
bool is_number(std::string_view f) {
    std::size_t i = 0;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
    const std::string_view word = f.substr(i);
    if (equals_ci(word, "inf") || equals_ci(word, "infinity") || equals_ci(word, "nan")) return true;
    std::size_t digits = 0;
    while (i < f.size() && is_digit(f[i])) ++i, ++digits;
    if (i < f.size() && f[i] == '.') {
        ++i;
        while (i < f.size() && is_digit(f[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < f.size() && (f[i] == 'e' || f[i] == 'E')) {
        ++i;
        if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < f.size() && is_digit(f[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == f.size();
}

template <class T>
std::optional<T> to_number(std::string_view f) {
    if (!is_number(f)) return std::nullopt;
    bool negative = false;
    if (!f.empty() && (f[0] == '+' || f[0] == '-')) {
        negative = f[0] == '-';
        f.remove_prefix(1);
    }
    T v{};
    if (equals_ci(f, "inf") || equals_ci(f, "infinity")) {
        v = std::numeric_limits<T>::infinity();
    } else if (equals_ci(f, "nan")) {
        v = std::numeric_limits<T>::quiet_NaN();
    } else {
        // from_chars rounds correctly; out-of-range values overflow to infinity.
        const auto r = std::from_chars(f.data(), f.data() + f.size(), v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Either a huge magnitude or one below the smallest subnormal.
            const bool huge = f.find_first_of("eE") == std::string_view::npos ||
                              f[f.find_first_of("eE") + 1] != '-';
            v = huge ? std::numeric_limits<T>::infinity() : T(0);
        } else if (r.ec != std::errc() || r.ptr != f.data() + f.size()) {
            return std::nullopt;
        }
    }
    return negative ? -v : v;
}

// An unsigned decimal integer: optional '+', then digits, no overflow.
std::optional<std::uint64_t> parse_unsigned(std::string_view f) {
    if (!f.empty() && f[0] == '+') f.remove_prefix(1);
    if (f.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : f) {
        if (!is_digit(c)) return std::nullopt;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::string strip_quotes(std::string_view s) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return std::string(s);
}

// A 1D table of n entries (three channels) expanded to a 33-point cube.
std::vector<float> expand_1d(const std::vector<float>& entries, std::size_t n) {
    std::vector<float> out;
    out.reserve(33 * 33 * 33 * 3);
    for (int b = 0; b <= 32; ++b) {
        for (int g = 0; g <= 32; ++g) {
            for (int r = 0; r <= 32; ++r) {
                const int index[3] = {r, g, b};
                for (int c = 0; c < 3; ++c) {
                    const float t = std::min(static_cast<float>(index[c]) / 32.0f, 1.0f);
                    const float p = t * static_cast<float>(n - 1);
                    const std::size_t i = std::min(static_cast<std::size_t>(std::floor(p)), n - 2);
                    const float f = p - static_cast<float>(i);
                    const float v = (1.0f - f) * entries[i * 3 + c] + f * entries[(i + 1) * 3 + c];
                    out.push_back(std::min(std::max(v, 0.0f), 1.0f));
                }
            }
        }
    }
    return out;
}


}  // namespace

// ---------------------------------------------------------------------------

std::expected<ColorLookupTable, std::string> ColorLookupTable::create(std::string title, std::vector<float> data,
                                                                      std::size_t size) {
    if (size < 2 || size > 129) return std::unexpected(fmt::format("unsupported LUT size {}", size));
    const std::size_t entries = size * size * size;
    if (data.size() != entries * 3) {
        return std::unexpected(fmt::format("expected {} entries, found {}", entries, data.size() / 3));
    }
    for (float v : data) {
        if (!std::isfinite(v)) return std::unexpected(std::string("non-finite LUT value"));
    }
    return ColorLookupTable{std::move(title), std::move(data), size};
}

ColorLookupTable ColorLookupTable::identity(std::size_t n) {
    ColorLookupTable t;
    t.title = "Identity";
    t.size = n;
    const float d = static_cast<float>(std::max<std::size_t>(n, 2) - 1);
    t.data.reserve(n * n * n * 3);
    for (std::size_t b = 0; b < n; ++b) {
        for (std::size_t g = 0; g < n; ++g) {
            for (std::size_t r = 0; r < n; ++r) {
                t.data.push_back(std::min(static_cast<float>(r) / d, 1.0f));
                t.data.push_back(std::min(static_cast<float>(g) / d, 1.0f));
                t.data.push_back(std::min(static_cast<float>(b) / d, 1.0f));
            }
        }
    }
    return t;
}

std::string ColorLookupTable::to_cube_text() const {
    std::string out;
    out.reserve(data.size() / 3 * 27 + 64);
    if (!title.empty()) {
        std::string t = title;
        std::replace(t.begin(), t.end(), '"', '\'');
        out += "TITLE \"" + t + "\"\n";
    }
    out += fmt::format("LUT_3D_SIZE {}\n", size);
    for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
        out += fmt::format("{:.6f} {:.6f} {:.6f}\n", data[i], data[i + 1], data[i + 2]);
    }
    return out;
}

std::expected<std::array<float, 3>, std::string> parse_three_numbers(std::string_view line,
                                                                      std::span<const std::string_view> fields) {
    std::vector<float> v;
    for (auto f : fields) {
        if (auto x = to_number<float>(f)) v.push_back(*x);
    }
    if (v.size() != 3) return std::unexpected(fmt::format("bad line `{}`", line));
    return std::array<float, 3>{v[0], v[1], v[2]};
}

LutResult parse_cube_lut(std::string_view text) {
    std::string title;
    std::uint64_t size3 = 0, size1 = 0;
    std::vector<float> data;
    for (const std::string& line : clean_lines(text)) {
        const Fields fields = split_fields(line);
        const std::string_view first = fields[0];
        const std::span<const std::string_view> rest(fields.data() + 1, fields.size() - 1);
        if (first == "TITLE") {
            title = strip_quotes(trim_unicode(std::string_view(line).substr(5)));
        } else if (first == "LUT_3D_SIZE" || first == "LUT_1D_SIZE") {
            const auto v = fields.size() > 1 ? parse_unsigned(fields[1]) : std::nullopt;
            if (!v) return std::unexpected(fmt::format("bad {}", first));
            (first == "LUT_3D_SIZE" ? size3 : size1) = *v;
        } else if (first == "DOMAIN_MIN" || first == "DOMAIN_MAX") {
            auto v = parse_three_numbers(line, rest);
            if (!v) return std::unexpected(v.error());
        } else if (first == "LUT_1D_INPUT_RANGE" || first == "LUT_3D_INPUT_RANGE") {
            // accepted and ignored
        } else if (is_digit(line[0]) || line[0] == '+' || line[0] == '-' || line[0] == '.') {
            const auto x = to_number<float>(first);
            if (!x) return std::unexpected(fmt::format("bad number in `{}`", line));
            std::vector<float> v{*x};
            for (auto f : rest) {
                if (auto y = to_number<float>(f)) v.push_back(*y);
            }
            if (v.size() != 3) return std::unexpected(fmt::format("bad data line `{}`", line));
            data.insert(data.end(), v.begin(), v.end());
        }
    }
    if (size3 != 0) return ColorLookupTable::create(std::move(title), std::move(data), static_cast<std::size_t>(size3));
    if (size1 > 1) {
        if (size1 > std::numeric_limits<std::uint64_t>::max() / 3) {
            return std::unexpected(fmt::format("unsupported 1D LUT size {}", size1));
        }
        if (data.size() == size1 * 3) {
            return ColorLookupTable::create(std::move(title), expand_1d(data, static_cast<std::size_t>(size1)), 33);
        }
    }
    return std::unexpected(std::string("no LUT_3D_SIZE in .cube file"));
}

LutResult parse_3dl_lut(std::string_view text) {
    std::vector<std::array<double, 3>> rows;
    std::optional<unsigned> output_bits;
    for (const std::string& line : clean_lines(text)) {
        const Fields fields = split_fields(line);
        const char c = line[0];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            // Keyword lines are skipped; "Mesh <input bits> <output bits>"
            // tells how the table's values are scaled.
            if (equals_ci(fields[0], "mesh") && fields.size() >= 3) {
                const auto bits = parse_unsigned(fields[2]);
                if (bits && *bits >= 1 && *bits <= 32) output_bits = static_cast<unsigned>(*bits);
            }
            continue;
        }
        std::vector<double> v;
        for (auto f : fields) {
            if (auto x = to_number<double>(f)) v.push_back(*x);
        }
        if (v.size() == 3) rows.push_back({v[0], v[1], v[2]});
    }
    const std::size_t n = rows.size();
    const auto s = static_cast<std::size_t>(std::llround(std::cbrt(static_cast<double>(n))));
    if (s < 2 || s * s * s != n) return std::unexpected(fmt::format("{} rows is not a cube", n));

    double divisor = 1.0;
    if (output_bits) {
        divisor = std::ldexp(1.0, static_cast<int>(*output_bits)) - 1.0;
    } else {
        // Without a declared depth the largest value decides.
        double max = 0.0;
        for (const auto& r : rows) {
            for (double v : r) {
                if (v > max) max = v;   // NaN never counts
            }
        }
        if (max <= 1.0) {
            divisor = 1.0;
        } else if (max <= 1023.0) {
            divisor = 1023.0;
        } else if (max <= 4095.0) {
            divisor = 4095.0;
        } else if (max <= 16383.0) {
            divisor = 16383.0;
        } else if (max <= 65535.0) {
            divisor = 65535.0;
        } else {
            divisor = max;
        }
    }
    std::vector<float> data(n * 3);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t r = k / (s * s), g = (k / s) % s, b = k % s;
        const std::size_t at = (r + s * (g + s * b)) * 3;
        for (int c = 0; c < 3; ++c) data[at + c] = static_cast<float>(rows[k][c] / divisor);
    }
    return ColorLookupTable::create(std::string(), std::move(data), s);
}

std::optional<std::string> look_element(std::string_view text, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    const std::size_t a = text.find(open);
    if (a == std::string_view::npos) return std::nullopt;
    const std::size_t from = a + open.size();
    const std::size_t b = text.find(close, from);
    if (b == std::string_view::npos) return std::nullopt;
    return trim_unicode(strip_quotes(trim_unicode(text.substr(from, b - from))));
}

LutResult parse_look_lut(std::string_view text) {
    const auto size_text = look_element(text, "size");
    const auto size = size_text ? parse_unsigned(*size_text) : std::nullopt;
    if (!size) return std::unexpected(std::string("no <size> in .look"));
    if (*size < 2 || *size > 129) return std::unexpected(fmt::format("unsupported LUT size {}", *size));
    const auto hex = look_element(text, "data");
    if (!hex) return std::unexpected(std::string("no <data> in .look"));
    std::vector<std::uint8_t> bytes;
    int pending = -1;
    for (char c : *hex) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (pending < 0) {
            pending = v;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(pending * 16 + v));
            pending = -1;
        }
    }
    std::vector<float> values;
    values.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const std::uint32_t u = std::uint32_t(bytes[i]) | (std::uint32_t(bytes[i + 1]) << 8) |
                                (std::uint32_t(bytes[i + 2]) << 16) | (std::uint32_t(bytes[i + 3]) << 24);
        float f;
        std::memcpy(&f, &u, 4);
        values.push_back(f);
    }
    const std::size_t n = static_cast<std::size_t>(*size);
    if (values.size() == n * n * n * 4) {
        std::vector<float> rgb;
        rgb.reserve(n * n * n * 3);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i % 4 != 3) rgb.push_back(values[i]);
        }
        values = std::move(rgb);
    }
    return ColorLookupTable::create(look_element(text, "title").value_or(std::string()), std::move(values), n);
}

LutResult icc_color_lookup(std::span<const std::uint8_t> profile_bytes, std::size_t grid) {
    auto parsed = Profile::parse(profile_bytes);
    if (!parsed) return std::unexpected("not a usable ICC profile: " + parsed.error().message());
    const Profile& p = *parsed;
    if (grid < 2 || grid > 65) return std::unexpected(fmt::format("unsupported LUT size {}", grid));
    const auto cls = p.profile_class.kind;
    if (cls != ProfileClass::Kind::DeviceLink && cls != ProfileClass::Kind::Abstract) {
        return std::unexpected(fmt::format("Color Lookup takes abstract or device-link profiles, not {} profiles",
                                           p.profile_class.name()));
    }
    const LutTag* table = nullptr;
    for (const auto& t : p.a_to_b) {
        if (t) {
            table = &*t;
            break;
        }
    }
    if (!table) return std::unexpected(std::string("the profile has no AToB table to sample"));

    std::vector<Stage> stages;
    if (cls == ProfileClass::Kind::DeviceLink) {
        if (p.color_space != ColorSpace::Rgb || table->in_channels != 3 || table->out_channels != 3) {
            return std::unexpected(std::string("only RGB \u2192 RGB device links can be used as a colour lookup"));
        }
        stages = table->stages;
    } else {
        const bool lab_data = p.color_space == ColorSpace::Lab;
        if (!lab_data && p.color_space != ColorSpace::Xyz) {
            return std::unexpected(fmt::format("abstract profile on {} data", p.color_space.name()));
        }
        if (table->in_channels != 3 || table->out_channels != 3) {
            return std::unexpected(std::string("abstract profile table is not 3 \u2192 3"));
        }
        const Profile& srgb = *Profile::builtin(BuiltinProfile::Srgb);
        auto in = device_to_pcs(srgb, RenderingIntent::RelativeColorimetric);
        if (!in) return std::unexpected(in.error().message());
        auto out = pcs_to_device(srgb, RenderingIntent::RelativeColorimetric);
        if (!out) return std::unexpected(out.error().message());
        const bool lut16 = table->kind == LutKind::Lut16;
        stages = std::move(in->stages);
        if (in->pcs_is_lab && !lab_data) stages.emplace_back(stage::LabToXyz{});
        if (!in->pcs_is_lab && lab_data) stages.emplace_back(stage::XyzToLab{});
        if (lab_data) {
            stages.emplace_back(lut16 ? Stage{stage::LabToV2{}} : Stage{stage::LabToV4{}});
        } else {
            stages.emplace_back(stage::XyzToIcc{});
        }
        const std::size_t first = stages.size();
        stages.insert(stages.end(), table->stages.begin(), table->stages.end());
        if (lab_data) {
            for (std::size_t k = first; k < stages.size(); ++k) {
                if (auto* c = std::get_if<stage::Clut>(&stages[k]); c && c->table->inputs() == 3) c->trilinear = true;
            }
        }
        if (p.pcs_is_lab) {
            stages.emplace_back(lut16 ? Stage{stage::LabFromV2{}} : Stage{stage::LabFromV4{}});
        } else {
            stages.emplace_back(stage::XyzFromIcc{});
        }
        if (p.pcs_is_lab && !out->pcs_is_lab) stages.emplace_back(stage::LabToXyz{});
        if (!p.pcs_is_lab && out->pcs_is_lab) stages.emplace_back(stage::XyzToLab{});
        stages.insert(stages.end(), out->stages.begin(), out->stages.end());
    }
    const std::size_t out_channels = stages_out_channels(stages, 3);
    const ColorTransform t = ColorTransform::from_pipeline(std::move(stages), 3, out_channels, 0x10101);

    const std::size_t points = grid * grid * grid;
    std::vector<float> src;
    src.reserve(points * 3);
    const float d = static_cast<float>(grid - 1);
    for (std::size_t b = 0; b < grid; ++b) {
        for (std::size_t g = 0; g < grid; ++g) {
            for (std::size_t r = 0; r < grid; ++r) {
                src.push_back(static_cast<float>(r) / d);
                src.push_back(static_cast<float>(g) / d);
                src.push_back(static_cast<float>(b) / d);
            }
        }
    }
    const std::size_t stride = std::max<std::size_t>(out_channels, 3);
    std::vector<float> dst(points * stride, 0.0f);
    t.apply(src, 3, dst, stride, false);
    std::vector<float> values;
    values.reserve(points * 3);
    for (std::size_t i = 0; i < points; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            const float v = dst[i * stride + c];
            values.push_back(std::isfinite(v) ? std::min(std::max(v, 0.0f), 1.0f) : 0.0f);
        }
    }
    return ColorLookupTable::create(p.description.empty() ? std::string("ICC profile") : p.description,
                                    std::move(values), grid);
}

LutResult load_color_lookup(std::string_view file_name, std::span<const std::uint8_t> bytes) {
    const bool icc_signature = bytes.size() > 39 && std::memcmp(bytes.data() + 36, "acsp", 4) == 0;
    if (ends_with_ci(file_name, ".icc") || ends_with_ci(file_name, ".icm") || icc_signature) {
        return icc_color_lookup(bytes, 33);
    }
    const std::string text = utf8_lossy(bytes);
    if (ends_with_ci(file_name, ".3dl")) return parse_3dl_lut(text);
    if (ends_with_ci(file_name, ".look")) return parse_look_lut(text);
    const std::string_view body = trim_unicode_start(text);
    if (!body.empty() && body[0] == '<') return parse_look_lut(text);
    return parse_cube_lut(text);
}

}  // namespace lf::cms
