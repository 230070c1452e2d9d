#pragma once
// A lossless JPEG (process 14) encoder for tests: one frame, one interleaved
// scan, one Huffman table mixing short codes with 14- to 16-bit ones.

#include <cstdint>
#include <vector>

namespace lf::raw::testing {

struct LjpegSpec {
    std::uint32_t width = 0, height = 0, components = 1, precision = 16;
    std::uint32_t predictor = 1, point_transform = 0, restart_rows = 0;
};

inline std::vector<std::uint8_t> encode_lossless_jpeg(const LjpegSpec& s, const std::vector<std::uint16_t>& samples) {
    // Category -> (code, length), canonical from these counts.
    const std::uint8_t counts[16] = {0, 1, 3, 3, 2, 2, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2};
    std::vector<std::uint8_t> symbols{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::uint32_t code_of[17]{}, len_of[17]{};
    {
        std::uint32_t code = 0, k = 0;
        for (std::uint32_t L = 1; L <= 16; ++L) {
            for (std::uint32_t j = 0; j < counts[L - 1]; ++j, ++k, ++code) {
                code_of[symbols[k]] = code;
                len_of[symbols[k]] = L;
            }
            code <<= 1;
        }
    }
    std::vector<std::uint8_t> out{0xFF, 0xD8};
    auto seg = [&](std::uint8_t m, const std::vector<std::uint8_t>& p) {
        out.insert(out.end(), {0xFF, m, static_cast<std::uint8_t>((p.size() + 2) >> 8), static_cast<std::uint8_t>(p.size() + 2)});
        out.insert(out.end(), p.begin(), p.end());
    };
    std::vector<std::uint8_t> sof{static_cast<std::uint8_t>(s.precision), static_cast<std::uint8_t>(s.height >> 8),
                                  static_cast<std::uint8_t>(s.height), static_cast<std::uint8_t>(s.width >> 8),
                                  static_cast<std::uint8_t>(s.width), static_cast<std::uint8_t>(s.components)};
    for (std::uint32_t c = 0; c < s.components; ++c) sof.insert(sof.end(), {static_cast<std::uint8_t>(c + 1), 0x11, 0});
    seg(0xC3, sof);
    std::vector<std::uint8_t> dht{0x00};
    dht.insert(dht.end(), counts, counts + 16);
    dht.insert(dht.end(), symbols.begin(), symbols.end());
    seg(0xC4, dht);
    if (s.restart_rows) {
        const std::uint32_t ri = s.restart_rows * s.width;
        seg(0xDD, {static_cast<std::uint8_t>(ri >> 8), static_cast<std::uint8_t>(ri)});
    }
    std::vector<std::uint8_t> sos{static_cast<std::uint8_t>(s.components)};
    for (std::uint32_t c = 0; c < s.components; ++c) sos.insert(sos.end(), {static_cast<std::uint8_t>(c + 1), 0x00});
    sos.insert(sos.end(), {static_cast<std::uint8_t>(s.predictor), 0, static_cast<std::uint8_t>(s.point_transform)});
    seg(0xDA, sos);

    std::uint64_t acc = 0;
    int nbits = 0;
    auto put = [&](std::uint32_t v, std::uint32_t n) {
        for (int i = static_cast<int>(n) - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++nbits == 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                if ((acc & 0xFF) == 0xFF) out.push_back(0);
                acc = 0;
                nbits = 0;
            }
        }
    };
    auto flush = [&] {
        while (nbits) put(1, 1);
    };
    const std::uint32_t nc = s.components, W = s.width;
    std::vector<std::int32_t> v(samples.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = samples[i] >> s.point_transform;
    const std::int32_t initial = 1 << (s.precision - s.point_transform - 1);
    std::uint32_t since = 0, marker = 0;
    for (std::uint32_t y = 0; y < s.height; ++y) {
        bool first = y == 0;
        if (s.restart_rows && since == s.restart_rows) {
            flush();
            out.insert(out.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + (marker++ & 7))});
            since = 0;
            first = true;
        }
        for (std::uint32_t x = 0; x < W; ++x)
            for (std::uint32_t k = 0; k < nc; ++k) {
                const std::size_t i = (std::size_t{y} * W + x) * nc + k;
                std::int32_t pred;
                if (first) pred = x == 0 ? initial : v[i - nc];
                else if (x == 0) pred = v[i - W * nc];
                else {
                    const std::int32_t ra = v[i - nc], rb = v[i - W * nc], rc = v[i - W * nc - nc];
                    switch (s.predictor) {
                        case 1: pred = ra; break;
                        case 2: pred = rb; break;
                        case 3: pred = rc; break;
                        case 4: pred = ra + rb - rc; break;
                        case 5: pred = ra + ((rb - rc) >> 1); break;
                        case 6: pred = rb + ((ra - rc) >> 1); break;
                        default: pred = (ra + rb) >> 1; break;
                    }
                }
                std::int32_t d = (v[i] - pred) & 0xFFFF;
                if (d > 32768) d -= 65536;
                std::uint32_t cat = 0;
                for (std::uint32_t a = static_cast<std::uint32_t>(d < 0 ? -d : d); a; a >>= 1) ++cat;
                put(code_of[cat], len_of[cat]);
                if (cat > 0 && cat < 16) put(static_cast<std::uint32_t>(d > 0 ? d : d + (1 << cat) - 1) & ((1u << cat) - 1), cat);
            }
        ++since;
    }
    flush();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

}  // namespace lf::raw::testing
