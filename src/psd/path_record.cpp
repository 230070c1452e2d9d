#include "psd/path_record.h"

#include <cmath>
#include <cstring>

namespace lf::psd {

namespace {

std::int32_t to_fixed(double v) {
    if (std::isnan(v)) return 0;
    const double s = std::round(v * 16777216.0);
    if (s >= 2147483647.0) return INT32_MAX;
    if (s <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(s);
}

void put_i32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = std::uint8_t(u >> 24), p[1] = std::uint8_t(u >> 16), p[2] = std::uint8_t(u >> 8), p[3] = std::uint8_t(u);
}
void put_u16(std::uint8_t* p, std::uint16_t v) { p[0] = std::uint8_t(v >> 8), p[1] = std::uint8_t(v); }
std::int32_t get_i32(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}
std::uint16_t get_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

std::vector<PathRecord> build_path_records(const std::vector<PsdSubpath>& subpaths, std::uint8_t initial_fill) {
    std::vector<PathRecord> out;
    out.push_back({6, {}});
    PathRecord fill{8, {}};
    put_u16(fill.data.data(), initial_fill);
    out.push_back(fill);
    for (const auto& sp : subpaths) {
        const std::size_t count = std::min<std::size_t>(sp.knots.size(), 65535);
        PathRecord len{static_cast<std::uint16_t>(sp.closed ? 0 : 3), {}};
        put_u16(len.data.data(), static_cast<std::uint16_t>(count));
        put_u16(len.data.data() + 2, sp.operation);
        put_u16(len.data.data() + 4, 1);
        out.push_back(len);
        for (std::size_t i = 0; i < count; ++i) {
            const PsdKnot& k = sp.knots[i];
            PathRecord rec{static_cast<std::uint16_t>(sp.closed ? (k.linked ? 1 : 2) : (k.linked ? 4 : 5)), {}};
            const PsdPoint* pts[] = {&k.preceding, &k.anchor, &k.leaving};
            for (int j = 0; j < 3; ++j) {
                put_i32(rec.data.data() + 8 * j, to_fixed(pts[j]->y));
                put_i32(rec.data.data() + 8 * j + 4, to_fixed(pts[j]->x));
            }
            out.push_back(rec);
        }
    }
    return out;
}

std::vector<PsdSubpath> parse_path_records(const std::vector<PathRecord>& records) {
    std::vector<PsdSubpath> out;
    std::uint64_t announced = 0;
    for (const auto& r : records) {
        if (r.selector > 5) continue;
        if (r.selector == 0 || r.selector == 3) {
            PsdSubpath sp;
            sp.closed = r.selector == 0;
            sp.operation = get_u16(r.data.data() + 2);
            announced = get_u16(r.data.data());
            sp.knots.reserve(capped_capacity(announced));
            out.push_back(std::move(sp));
            continue;
        }
        const bool closed = r.selector < 3;
        if (announced == 0 && (out.empty() || out.back().closed != closed)) {
            PsdSubpath sp;
            sp.closed = closed;
            out.push_back(std::move(sp));
        }
        if (announced > 0) --announced;
        PsdKnot k;
        PsdPoint* pts[] = {&k.preceding, &k.anchor, &k.leaving};
        for (int j = 0; j < 3; ++j) {
            pts[j]->y = get_i32(r.data.data() + 8 * j) / 16777216.0;
            pts[j]->x = get_i32(r.data.data() + 8 * j + 4) / 16777216.0;
        }
        k.linked = r.selector == 1 || r.selector == 4;
        out.back().knots.push_back(k);
    }
    return out;
}

Bytes path_records_to_bytes(const std::vector<PathRecord>& records) {
    Bytes out;
    out.reserve(records.size() * 26);
    for (const auto& r : records) {
        write_u16(out, r.selector);
        write_bytes(out, r.data);
    }
    return out;
}

std::vector<PathRecord> path_records_from_bytes(ByteView bytes) {
    std::vector<PathRecord> out;
    out.reserve(bytes.size() / 26);
    for (std::size_t at = 0; at + 26 <= bytes.size(); at += 26) {
        PathRecord r;
        r.selector = get_u16(bytes.data() + at);
        std::memcpy(r.data.data(), bytes.data() + at + 2, 24);
        out.push_back(r);
    }
    return out;
}

Bytes vector_mask_bytes(const VectorMaskData& mask) {
    Bytes out;
    write_u32(out, mask.version);
    write_u32(out, mask.flags);
    const Bytes recs = path_records_to_bytes(mask.records);
    write_bytes(out, recs);
    return out;
}

}  // namespace lf::psd
