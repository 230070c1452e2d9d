#include "cms/lut_tags.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include <fmt/format.h>

#include "core/saturate.h"

namespace lf::cms {

namespace {

float entry_value(std::span<const std::uint8_t> tag, std::size_t at, std::size_t width) {
    if (width == 1) return static_cast<float>(tag[at]) / 255.0f;
    return static_cast<float>((tag[at] << 8) | tag[at + 1]) / 65535.0f;
}

// g^i * o with overflow detection; nothing on overflow.
std::optional<std::uint64_t> clut_entries(std::span<const std::size_t> grid, std::size_t outputs) {
    std::uint64_t n = 1;
    for (std::size_t g : grid) {
        if (g != 0 && n > std::numeric_limits<std::uint64_t>::max() / g) return std::nullopt;
        n *= g;
    }
    if (outputs != 0 && n > std::numeric_limits<std::uint64_t>::max() / outputs) return std::nullopt;
    return n * outputs;
}

// cursor + count * width <= size without overflow.
bool fits(std::size_t size, std::uint64_t cursor, std::uint64_t count, std::uint64_t width) {
    if (count > std::numeric_limits<std::uint64_t>::max() / width) return false;
    const std::uint64_t bytes = count * width;
    const std::uint64_t end = cursor + bytes;
    return end >= cursor && end <= size;
}

std::vector<float> read_entries(std::span<const std::uint8_t> tag, std::size_t cursor, std::size_t count,
                                std::size_t width) {
    std::vector<float> v(count);
    for (std::size_t k = 0; k < count; ++k) v[k] = entry_value(tag, cursor + k * width, width);
    return v;
}

bool is_identity_3x3(const std::array<double, 9>& m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const double want = r == c ? 1.0 : 0.0;
            if (!(std::abs(m[r * 3 + c] - want) <= 1e-6)) return false;
        }
    }
    return true;
}

IccResult<LutTag> decode_lut8_16(std::span<const std::uint8_t> tag, bool sixteen, bool for_atob) {
    ByteReader r(tag);
    if (tag.size() < 11) return fail(IccError::truncated());
    const unsigned i = tag[8], o = tag[9], g = tag[10];
    if (i < 1 || i > 15 || o < 1 || o > 15 || g < 1) return fail(IccError::invalid("bad lut dimensions"));
    // Interpolation reads the next node along every axis: one point is no table.
    if (g < 2) return fail(IccError::invalid("CLUT with fewer than 2 grid points"));
    if (tag.size() < 48) return fail(IccError::truncated());
    std::array<double, 9> m{};
    for (std::size_t k = 0; k < 9; ++k) m[k] = *r.s15f16(12 + 4 * k);
    std::size_t n = 256, mm = 256, cursor = 48, width = 1;
    if (sixteen) {
        if (tag.size() < 52) return fail(IccError::truncated());
        n = *r.u16(48);
        mm = *r.u16(50);
        if (n < 2 || n > 4096 || mm < 2 || mm > 4096) return fail(IccError::invalid("bad lut16 table size"));
        cursor = 52;
        width = 2;
    }
    auto in_curves = read_lut_tables(tag, cursor, i, n, width);
    if (!in_curves) return fail(std::move(in_curves.error()));

    std::vector<std::size_t> grid(i, g);
    const auto count = clut_entries(grid, o);
    if (!count || *count > kMaxClutEntries) return fail(IccError::invalid("CLUT too large"));
    if (!fits(tag.size(), cursor, *count, width)) return fail(IccError::truncated());
    std::vector<float> values = read_entries(tag, cursor, static_cast<std::size_t>(*count), width);
    cursor += static_cast<std::size_t>(*count) * width;

    auto out_curves = read_lut_tables(tag, cursor, o, mm, width);
    if (!out_curves) return fail(std::move(out_curves.error()));

    LutTag lut;
    if (!for_atob && i == 3 && !is_identity_3x3(m)) lut.stages.push_back(matrix_stage(m));
    lut.stages.push_back(stage::Curves{std::move(*in_curves)});
    lut.stages.push_back(stage::Clut(Clut(std::move(grid), o, std::move(values))));
    lut.stages.push_back(stage::Curves{std::move(*out_curves)});
    lut.in_channels = i;
    lut.out_channels = o;
    lut.kind = sixteen ? LutKind::Lut16 : LutKind::Lut8;
    return lut;
}

IccResult<LutTag> decode_lutab(std::span<const std::uint8_t> tag, bool atob) {
    ByteReader r(tag);
    if (tag.size() < 10) return fail(IccError::truncated());
    const unsigned i = tag[8], o = tag[9];
    if (i < 1 || i > 15 || o < 1 || o > 15) return fail(IccError::invalid("bad lutAB dimensions"));
    if (tag.size() < 32) return fail(IccError::truncated());
    const std::size_t off_b = *r.u32(12), off_matrix = *r.u32(16), off_m = *r.u32(20), off_clut = *r.u32(24),
                      off_a = *r.u32(28);

    LutTag lut;
    lut.in_channels = i;
    lut.out_channels = o;
    lut.kind = LutKind::LutAB;
    auto push_curves = [&](std::size_t offset, std::size_t count) -> std::optional<IccError> {
        auto c = read_curve_set(tag, offset, count);
        if (!c) return std::move(c.error());
        lut.stages.push_back(stage::Curves{std::move(*c)});
        return std::nullopt;
    };
    auto push_stage = [&](IccResult<Stage> s) -> std::optional<IccError> {
        if (!s) return std::move(s.error());
        lut.stages.push_back(std::move(*s));
        return std::nullopt;
    };

    if (atob) {
        if (off_clut == 0) {
            if (i != o) return fail(IccError::invalid("lutAtoB without CLUT changes channel count"));
        } else {
            if (off_a == 0) return fail(IccError::invalid("lutAtoB with CLUT but no A curves"));
            if (auto e = push_curves(off_a, i)) return fail(std::move(*e));
            if (auto e = push_stage(read_lutab_clut(tag, off_clut, i, o))) return fail(std::move(*e));
        }
        if (off_matrix != 0) {
            if (auto e = push_curves(off_m, o)) return fail(std::move(*e));
            if (auto e = push_stage(read_lutab_matrix(tag, off_matrix))) return fail(std::move(*e));
        }
        if (off_b == 0) return fail(IccError::invalid("lutAtoB without B curves"));
        if (auto e = push_curves(off_b, o)) return fail(std::move(*e));
    } else {
        if (off_b == 0) return fail(IccError::invalid("lutBtoA without B curves"));
        if (auto e = push_curves(off_b, i)) return fail(std::move(*e));
        if (off_matrix != 0) {
            if (auto e = push_stage(read_lutab_matrix(tag, off_matrix))) return fail(std::move(*e));
            if (auto e = push_curves(off_m, i)) return fail(std::move(*e));
        }
        if (off_clut == 0) {
            if (i != o) return fail(IccError::invalid("lutBtoA without CLUT changes channel count"));
        } else {
            if (off_a == 0) return fail(IccError::invalid("lutBtoA with CLUT but no A curves"));
            if (auto e = push_stage(read_lutab_clut(tag, off_clut, i, o))) return fail(std::move(*e));
            if (auto e = push_curves(off_a, o)) return fail(std::move(*e));
        }
    }
    return lut;
}

}  // namespace

IccResult<std::optional<LutTag>> parse_lut_tag(const TagTable& table, std::uint32_t signature, bool for_atob) {
    auto el = table.element(signature);
    if (!el) return fail(std::move(el.error()));
    if (!*el) return std::optional<LutTag>{};
    auto lut = decode_lut_tag(**el, for_atob);
    if (!lut) return fail(std::move(lut.error()).in("tag '" + signature_text(signature) + "'"));
    return std::optional<LutTag>{std::move(*lut)};
}

IccResult<LutTag> decode_lut_tag(std::span<const std::uint8_t> tag, bool for_atob) {
    if (tag.size() < 4) return fail(IccError::truncated());
    const std::uint32_t type = *ByteReader(tag).u32(0);
    if (type == sig("mft1")) return decode_lut8_16(tag, false, for_atob);
    if (type == sig("mft2")) return decode_lut8_16(tag, true, for_atob);
    if (type == sig("mAB ")) return decode_lutab(tag, true);
    if (type == sig("mBA ")) return decode_lutab(tag, false);
    return fail(IccError::unsupported("LUT type " + signature_text(type)));
}

IccResult<std::vector<Curve>> read_lut_tables(std::span<const std::uint8_t> tag, std::size_t& cursor,
                                              std::size_t count, std::size_t entries, std::size_t width) {
    std::vector<Curve> curves;
    curves.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        if (!fits(tag.size(), cursor, entries, width)) return fail(IccError::truncated());
        curves.push_back(Curve::sampled(read_entries(tag, cursor, entries, width)));
        cursor += entries * width;
    }
    return curves;
}

IccResult<std::vector<Curve>> read_curve_set(std::span<const std::uint8_t> tag, std::size_t offset,
                                             std::size_t count) {
    std::vector<Curve> curves;
    curves.reserve(count);
    std::uint64_t at = offset;
    for (std::size_t k = 0; k < count; ++k) {
        if (at > tag.size()) return fail(IccError::truncated());
        auto c = decode_curve_element(tag.subspan(static_cast<std::size_t>(at)));
        if (!c) return fail(std::move(c.error()));
        curves.push_back(std::move(c->curve));
        at += (c->length + 3) / 4 * 4;
    }
    return curves;
}

IccResult<Stage> read_lutab_matrix(std::span<const std::uint8_t> tag, std::size_t offset) {
    ByteReader r(tag);
    stage::Matrix m;
    m.rows = 3;
    m.cols = 3;
    m.coefficients.resize(9);
    m.offsets.resize(3);
    for (std::size_t k = 0; k < 12; ++k) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + 4 * k;
        if (at > tag.size()) return fail(IccError::truncated());
        auto v = r.s15f16(static_cast<std::size_t>(at));
        if (!v) return fail(IccError::truncated());
        (k < 9 ? m.coefficients[k] : m.offsets[k - 9]) = *v;
    }
    return Stage{std::move(m)};
}

IccResult<Stage> read_lutab_clut(std::span<const std::uint8_t> tag, std::size_t offset, std::size_t inputs,
                                 std::size_t outputs) {
    std::vector<std::size_t> grid(inputs);
    for (std::size_t k = 0; k < inputs; ++k) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + k;
        if (at >= tag.size()) return fail(IccError::truncated());
        grid[k] = tag[static_cast<std::size_t>(at)];
        if (grid[k] == 0) return fail(IccError::invalid("zero grid points"));
        if (grid[k] < 2) return fail(IccError::invalid("CLUT with fewer than 2 grid points"));
    }
    const std::uint64_t prec_at = static_cast<std::uint64_t>(offset) + 16;
    if (prec_at >= tag.size()) return fail(IccError::truncated());
    const unsigned precision = tag[static_cast<std::size_t>(prec_at)];
    const auto count = clut_entries(grid, outputs);
    if (!count || *count > kMaxClutEntries) return fail(IccError::invalid("CLUT too large"));
    if (precision != 1 && precision != 2) return fail(IccError::invalid(fmt::format("CLUT precision {}", precision)));
    const std::size_t width = precision;
    const std::uint64_t data_at = static_cast<std::uint64_t>(offset) + 20;
    if (!fits(tag.size(), data_at, *count, width)) return fail(IccError::truncated());
    std::vector<float> values =
        read_entries(tag, static_cast<std::size_t>(data_at), static_cast<std::size_t>(*count), width);
    return Stage{stage::Clut(Clut(std::move(grid), outputs, std::move(values)))};
}

Stage matrix_stage(const Matrix3& m) { return Stage{stage::Matrix::from_3x3(m)}; }

// ---------------------------------------------------------------------------
// Encoding

namespace {

std::uint8_t to_u8_entry(float v) {
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return saturating_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

template <class T>
const T* as(const Stage& s) {
    return std::get_if<T>(&s);
}

std::size_t natural_length(const Curve& c) {
    return std::visit(
        [](const auto& k) -> std::size_t {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Curve::Identity>) {
                return 2;
            } else if constexpr (std::is_same_v<K, Curve::Sampled>) {
                return k.samples.size();
            } else {
                return 1024;
            }
        },
        c.kind);
}

void write_table(ByteWriter& w, const Curve& c, std::size_t n, bool sixteen) {
    const auto* s = std::get_if<Curve::Sampled>(&c.kind);
    const std::vector<float> table = (s && s->samples.size() == n) ? s->samples : c.to_table(n);
    for (float v : table) {
        if (sixteen) {
            w.u16(to_u16_sample(v));
        } else {
            w.u8(to_u8_entry(v));
        }
    }
}

bool uniform_grid(const Clut& clut) {
    for (std::size_t g : clut.grid()) {
        if (g != clut.grid()[0]) return false;
    }
    return true;
}

bool is_3x3(const stage::Matrix& m) {
    return m.rows == 3 && m.cols == 3 && m.coefficients.size() >= 9 && m.offsets.size() >= 3;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_lut8_16(std::span<const Stage> stages, bool sixteen_bit) {
    const stage::Matrix* matrix = nullptr;
    std::size_t first = 0;
    if (stages.size() == 4) {
        matrix = as<stage::Matrix>(stages[0]);
        if (!matrix || !is_3x3(*matrix)) return std::nullopt;
        first = 1;
    } else if (stages.size() != 3) {
        return std::nullopt;
    }
    const auto* in = as<stage::Curves>(stages[first]);
    const auto* clut_stage = as<stage::Clut>(stages[first + 1]);
    const auto* out = as<stage::Curves>(stages[first + 2]);
    if (!in || !clut_stage || !clut_stage->table || !out) return std::nullopt;
    const Clut& clut = *clut_stage->table;
    if (!uniform_grid(clut)) return std::nullopt;
    // The tag stores one table per channel and the grid size in one byte.
    const std::size_t i = clut.inputs(), o = clut.outputs(), g = clut.grid()[0];
    if (in->curves.size() != i || out->curves.size() != o || g < 1 || g > 255) return std::nullopt;
    if (matrix && i != 3) return std::nullopt;

    ByteWriter w;
    w.sig(sixteen_bit ? sig("mft2") : sig("mft1"));
    w.zeros(4);
    w.u8(static_cast<std::uint8_t>(i));
    w.u8(static_cast<std::uint8_t>(o));
    w.u8(static_cast<std::uint8_t>(g));
    w.u8(0);
    for (std::size_t k = 0; k < 9; ++k) {
        w.s15f16(matrix ? matrix->coefficients[k] : (k % 4 == 0 ? 1.0 : 0.0));
    }
    std::size_t n = 256, m = 256;
    if (sixteen_bit) {
        n = 0;
        m = 0;
        for (const auto& c : in->curves) n = std::max(n, natural_length(c));
        for (const auto& c : out->curves) m = std::max(m, natural_length(c));
        n = std::clamp<std::size_t>(n, 2, 4096);
        m = std::clamp<std::size_t>(m, 2, 4096);
        w.u16(static_cast<std::uint16_t>(n));
        w.u16(static_cast<std::uint16_t>(m));
    }
    for (const auto& c : in->curves) write_table(w, c, n, sixteen_bit);
    for (float v : clut.data()) {
        if (sixteen_bit) {
            w.u16(to_u16_sample(v));
        } else {
            w.u8(to_u8_entry(v));
        }
    }
    for (const auto& c : out->curves) write_table(w, c, m, sixteen_bit);
    return std::move(w.out);
}

void write_curve_set(std::vector<std::uint8_t>& out, std::span<const Curve> curves) {
    for (const auto& c : curves) {
        const auto el = write_curve_element(c);
        out.insert(out.end(), el.begin(), el.end());
        while (out.size() % 4 != 0) out.push_back(0);
    }
}

std::optional<std::vector<std::uint8_t>> encode_lutab(const LutTag& lut, bool for_atob) {
    const auto& st = lut.stages;
    const stage::Curves *a = nullptr, *mcurves = nullptr, *b = nullptr;
    const stage::Matrix* matrix = nullptr;
    const stage::Clut* clut = nullptr;
    std::size_t k = 0;
    if (for_atob) {
        if (st.size() >= 2 && as<stage::Curves>(st[0]) && as<stage::Clut>(st[1])) {
            a = as<stage::Curves>(st[0]);
            clut = as<stage::Clut>(st[1]);
            k = 2;
        }
        const std::size_t rest = st.size() - k;
        if (rest == 1 && as<stage::Curves>(st[k])) {
            b = as<stage::Curves>(st[k]);
        } else if (rest == 3 && as<stage::Curves>(st[k]) && as<stage::Matrix>(st[k + 1]) &&
                   as<stage::Curves>(st[k + 2])) {
            mcurves = as<stage::Curves>(st[k]);
            matrix = as<stage::Matrix>(st[k + 1]);
            b = as<stage::Curves>(st[k + 2]);
        } else {
            return std::nullopt;
        }
    } else {
        if (st.empty() || !as<stage::Curves>(st[0])) return std::nullopt;
        b = as<stage::Curves>(st[0]);
        k = 1;
        if (k + 1 < st.size() && as<stage::Matrix>(st[k]) && as<stage::Curves>(st[k + 1])) {
            matrix = as<stage::Matrix>(st[k]);
            mcurves = as<stage::Curves>(st[k + 1]);
            k += 2;
        }
        if (k + 1 < st.size() && as<stage::Clut>(st[k]) && as<stage::Curves>(st[k + 1])) {
            clut = as<stage::Clut>(st[k]);
            a = as<stage::Curves>(st[k + 1]);
            k += 2;
        }
        if (k != st.size()) return std::nullopt;
    }

    // The element layout fixes these shapes; anything else would write a tag
    // that reads back differently.
    const std::size_t in = lut.in_channels, out = lut.out_channels;
    if (in < 1 || in > 15 || out < 1 || out > 15) return std::nullopt;
    if (matrix && !is_3x3(*matrix)) return std::nullopt;
    if (clut) {
        if (!clut->table || clut->table->inputs() != in || clut->table->outputs() != out) return std::nullopt;
        for (std::size_t g : clut->table->grid()) {
            if (g < 1 || g > 255) return std::nullopt;
        }
    }
    // Curve counts: lutAtoB has A = in, M = B = out; lutBtoA has B = M = in, A = out.
    const std::size_t b_count = for_atob ? out : in;
    const std::size_t a_count = for_atob ? in : out;
    if (b->curves.size() != b_count) return std::nullopt;
    if (mcurves && mcurves->curves.size() != b_count) return std::nullopt;
    if (a && a->curves.size() != a_count) return std::nullopt;
    if (matrix && b_count != 3) return std::nullopt;
    if (!clut && in != out) return std::nullopt;

    ByteWriter w;
    w.sig(for_atob ? sig("mAB ") : sig("mBA "));
    w.zeros(4);
    w.u8(static_cast<std::uint8_t>(in));
    w.u8(static_cast<std::uint8_t>(out));
    w.zeros(2);
    w.zeros(20);
    std::uint32_t off_b = 0, off_matrix = 0, off_m = 0, off_clut = 0, off_a = 0;

    off_b = static_cast<std::uint32_t>(w.out.size());
    write_curve_set(w.out, b->curves);
    if (matrix) {
        off_matrix = static_cast<std::uint32_t>(w.out.size());
        for (std::size_t j = 0; j < 9; ++j) w.s15f16(matrix->coefficients[j]);
        for (std::size_t j = 0; j < 3; ++j) w.s15f16(matrix->offsets[j]);
    }
    if (mcurves) {
        off_m = static_cast<std::uint32_t>(w.out.size());
        write_curve_set(w.out, mcurves->curves);
    }
    if (clut) {
        off_clut = static_cast<std::uint32_t>(w.out.size());
        const Clut& t = *clut->table;
        for (std::size_t j = 0; j < 16; ++j) w.u8(j < t.inputs() ? static_cast<std::uint8_t>(t.grid()[j]) : 0);
        w.u8(2);
        w.zeros(3);
        for (float v : t.data()) w.u16(to_u16_sample(v));
        w.pad4();
    }
    if (a) {
        off_a = static_cast<std::uint32_t>(w.out.size());
        write_curve_set(w.out, a->curves);
    }
    w.put_u32(12, off_b);
    w.put_u32(16, off_matrix);
    w.put_u32(20, off_m);
    w.put_u32(24, off_clut);
    w.put_u32(28, off_a);
    return std::move(w.out);
}

}  // namespace lf::cms
