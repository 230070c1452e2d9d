#include "raw/demosaic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/parallel.h"

namespace lf::raw {
namespace {

struct Tap {
    int dx, dy;
    float weight;
};

struct ResolvedTap {
    std::ptrdiff_t offset;
    float weight;
};

using KernelSet = std::array<std::vector<ResolvedTap>, 12>;  // [position * 3 + channel]

std::uint8_t color_of(std::uint32_t pattern, unsigned p) { return static_cast<std::uint8_t>((pattern >> (8 * p)) & 0xFF); }
unsigned channel_of(std::uint8_t c) { return c > 2 ? 2u : c; }

KernelSet build_mhc_kernels(std::uint32_t pattern, std::uint64_t stride) {
    KernelSet set;
    for (unsigned p = 0; p < 4; ++p) {
        const std::uint8_t cp = static_cast<std::uint8_t>(channel_of(color_of(pattern, p)));
        for (unsigned c = 0; c < 3; ++c) {
            std::vector<Tap> taps;
            float scale = 1.0f / 8.0f;
            if (c == cp) {
                taps = {{0, 0, 1}};
                scale = 1;
            } else if (c == 1) {
                taps = {{0, 0, 4}, {-1, 0, 2}, {1, 0, 2}, {0, -1, 2}, {0, 1, 2}, {-2, 0, -1}, {2, 0, -1}, {0, -2, -1}, {0, 2, -1}};
            } else if (cp == 1) {
                if (channel_of(color_of(pattern, p ^ 1u)) == c)
                    taps = {{0, 0, 5}, {-1, 0, 4}, {1, 0, 4}, {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                            {-2, 0, -1}, {2, 0, -1}, {0, -2, 0.5f}, {0, 2, 0.5f}};
                else
                    taps = {{0, 0, 5}, {0, -1, 4}, {0, 1, 4}, {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                            {0, -2, -1}, {0, 2, -1}, {-2, 0, 0.5f}, {2, 0, 0.5f}};
            } else {
                taps = {{0, 0, 6}, {-1, -1, 2}, {1, -1, 2}, {-1, 1, 2}, {1, 1, 2},
                        {-2, 0, -1.5f}, {2, 0, -1.5f}, {0, -2, -1.5f}, {0, 2, -1.5f}};
            }
            auto& out = set[p * 3 + c];
            for (const Tap& t : taps)
                out.push_back({static_cast<std::ptrdiff_t>(t.dy) * static_cast<std::ptrdiff_t>(stride) + t.dx, t.weight * scale});
        }
    }
    return set;
}

void interpolate_band(const MosaicPlane& plane, std::uint32_t pattern, DemosaicMethod method, const KernelSet& kernels,
                      std::uint64_t y0, std::uint64_t y1, float* out) {
    const auto s = static_cast<std::ptrdiff_t>(plane.stride);
    for (std::uint64_t y = y0; y < y1; ++y) {
        const float* row = plane.samples.data() + (y + 6) * plane.stride + 6;
        float* o = out + y * plane.width * 3;
        for (std::uint64_t x = 0; x < plane.width; ++x) {
            const unsigned p = static_cast<unsigned>((x & 1) | ((y & 1) << 1));
            const float* c = row + x;
            float* px = o + 3 * x;
            if (method == DemosaicMethod::Mhc) {
                for (unsigned ch = 0; ch < 3; ++ch) {
                    float sum = 0;
                    for (const auto& t : kernels[p * 3 + ch]) sum += t.weight * c[t.offset];
                    px[ch] = sum < 0 ? 0.0f : (sum > 1 ? 1.0f : sum);
                }
                continue;
            }
            const unsigned site = channel_of(color_of(pattern, p));
            if (site == 1) {
                px[1] = c[0];
                const unsigned h = channel_of(color_of(pattern, p ^ 1u));
                px[h] = (c[-1] + c[1]) * 0.5f;
                px[2 - h] = (c[-s] + c[s]) * 0.5f;
            } else {
                px[site] = c[0];
                px[1] = (c[-s] + c[s] + c[1] + c[-1]) * 0.25f;
                px[2 - site] = (c[-s - 1] + c[-s + 1] + c[s - 1] + c[s + 1]) * 0.25f;
            }
        }
    }
}

// --- Homogeneity-directed method ---

float lab_f(double t) { return static_cast<float>(t > 0.008856 ? std::cbrt(t) : 7.787 * t + 0.13793103); }

struct AhdContext {
    std::array<float, 9> xyz;
    std::vector<float> table;  // 16386 entries

    float f(float t) const {
        if (t >= 0 && t < 2) {
            const float u = t * 8192.0f;
            const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(u), 16384);
            return table[i] + (u - static_cast<float>(i)) * (table[i + 1] - table[i]);
        }
        return lab_f(std::max(t, 0.0f));
    }
    void lab(const float* rgb, float* out) const {
        const float X = xyz[0] * rgb[0] + xyz[1] * rgb[1] + xyz[2] * rgb[2];
        const float Y = xyz[3] * rgb[0] + xyz[4] * rgb[1] + xyz[5] * rgb[2];
        const float Z = xyz[6] * rgb[0] + xyz[7] * rgb[1] + xyz[8] * rgb[2];
        const float fx = f(X), fy = f(Y), fz = f(Z);
        out[0] = 116.0f * fy - 16.0f;
        out[1] = 500.0f * (fx - fy);
        out[2] = 200.0f * (fy - fz);
    }
};

float clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

void ahd_band(const MosaicPlane& plane, std::uint32_t pattern, const AhdContext& ctx, std::uint64_t r0, std::uint64_t n,
              float* result) {
    const std::size_t S = plane.stride;
    const std::size_t rows = n + 6;
    const std::size_t cells = rows * S;
    std::vector<float> green[2] = {std::vector<float>(cells, 0.0f), std::vector<float>(cells, 0.0f)};
    std::vector<float> rgb[2] = {std::vector<float>(cells * 3, 0.0f), std::vector<float>(cells * 3, 0.0f)};
    std::vector<float> lab[2] = {std::vector<float>(cells * 3, 0.0f), std::vector<float>(cells * 3, 0.0f)};
    std::vector<std::uint8_t> homo[2] = {std::vector<std::uint8_t>(cells, 0), std::vector<std::uint8_t>(cells, 0)};
    // Working row k is plane row r0 + 3 + k (image row r0 - 3 + k).
    // Parities of plane coordinates equal those of image coordinates (the border is even).
    auto colour = [&](std::size_t k, std::size_t x) {
        const std::size_t py = r0 + 3 + k;
        return channel_of(color_of(pattern, static_cast<unsigned>((x & 1) | ((py & 1) << 1))));
    };
    const std::ptrdiff_t sS = static_cast<std::ptrdiff_t>(S);
    for (std::size_t k = 0; k < rows; ++k) {
        const float* prow = plane.samples.data() + (r0 + 3 + k) * S;
        const unsigned c_even = colour(k, 0), c_odd = colour(k, 1);
        float* gh = green[0].data() + k * S;
        float* gv = green[1].data() + k * S;
        for (std::size_t x = 2; x + 2 < S; ++x) {
            const float* col = prow + x;
            const float C = col[0];
            if ((x & 1 ? c_odd : c_even) == 1) {
                gh[x] = gv[x] = C;
                continue;
            }
            const float l = col[-1], r = col[1], l2 = col[-2], r2 = col[2];
            gh[x] = std::clamp((l + r) * 0.5f + (2 * C - l2 - r2) * 0.25f, std::min(l, r), std::max(l, r));
            // The window reaches 2 rows past itself, inside the 6-row border.
            const float u = col[-sS], d = col[sS], u2 = col[-2 * sS], d2 = col[2 * sS];
            gv[x] = std::clamp((u + d) * 0.5f + (2 * C - u2 - d2) * 0.25f, std::min(u, d), std::max(u, d));
        }
    }
    for (int d = 0; d < 2; ++d) {
        const float* G = green[d].data();
        for (std::size_t k = 1; k <= n + 4; ++k) {
            const float* prow = plane.samples.data() + (r0 + 3 + k) * S;
            const float* gr = G + k * S;
            const unsigned c_even = colour(k, 0), c_odd = colour(k, 1);
            float* rgb_row = rgb[d].data() + 3 * k * S;
            float* lab_row = lab[d].data() + 3 * k * S;
            for (std::size_t x = 3; x + 3 < S; ++x) {
                // Colour difference of a neighbour at (row offset dy, column offset dx).
                auto D = [&](std::ptrdiff_t dy, std::ptrdiff_t dx) {
                    const std::ptrdiff_t o = dy * sS + dx + static_cast<std::ptrdiff_t>(x);
                    return prow[o] - gr[o];
                };
                const float g = gr[x];
                float px[3] = {g, g, g};
                const unsigned c = x & 1 ? c_odd : c_even;
                if (c == 1) {
                    const unsigned h = x & 1 ? c_even : c_odd;
                    px[h] = g + (D(0, -1) + D(0, 1)) * 0.5f;
                    px[2 - h] = g + (D(-1, 0) + D(1, 0)) * 0.5f;
                } else {
                    px[c] = prow[x];
                    px[2 - c] = g + (D(-1, -1) + D(-1, 1) + D(1, -1) + D(1, 1)) * 0.25f;
                }
                for (float& v : px) v = clamp01(v);
                std::copy(px, px + 3, rgb_row + 3 * x);
                ctx.lab(px, lab_row + 3 * x);
            }
        }
    }
    for (std::size_t k = 2; k <= n + 3; ++k) {
        for (std::size_t x = 4; x + 4 < S; ++x) {
            const std::size_t i = k * S + x;
            const std::size_t nb[4] = {i - 1, i + 1, i - S, i + S};
            float dl[2][4], dab[2][4];
            for (int d = 0; d < 2; ++d) {
                const float* L = lab[d].data();
                for (int j = 0; j < 4; ++j) {
                    dl[d][j] = std::abs(L[3 * i] - L[3 * nb[j]]);
                    const float da = L[3 * i + 1] - L[3 * nb[j] + 1], db = L[3 * i + 2] - L[3 * nb[j] + 2];
                    dab[d][j] = da * da + db * db;
                }
            }
            const float eps_l = std::min(std::max(dl[0][0], dl[0][1]), std::max(dl[1][2], dl[1][3]));
            const float eps_ab = std::min(std::max(dab[0][0], dab[0][1]), std::max(dab[1][2], dab[1][3]));
            for (int d = 0; d < 2; ++d) {
                std::uint8_t count = 0;
                for (int j = 0; j < 4; ++j) count += (dl[d][j] <= eps_l && dab[d][j] <= eps_ab) ? 1 : 0;
                homo[d][i] = count;
            }
        }
    }
    for (std::size_t k = 3; k <= n + 2; ++k) {
        float* out = result + (r0 + k - 3) * plane.width * 3;
        for (std::size_t x = 0; x < plane.width; ++x) {
            const std::size_t px = x + 6, i = k * S + px;
            unsigned sh = 0, sv = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::size_t j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + dy * static_cast<std::ptrdiff_t>(S) + dx);
                    sh += homo[0][j];
                    sv += homo[1][j];
                }
            for (int c = 0; c < 3; ++c) {
                const float h = rgb[0][3 * i + c], v = rgb[1][3 * i + c];
                out[3 * x + c] = sh > sv ? h : (sv > sh ? v : (h + v) * 0.5f);
            }
        }
    }
}

}  // namespace

const char* demosaic_method_name(DemosaicMethod m) {
    switch (m) {
        case DemosaicMethod::Bilinear: return "bilinear";
        case DemosaicMethod::Mhc: return "mhc";
        case DemosaicMethod::Ahd: return "ahd";
    }
    return "ahd";
}

MosaicPlane MosaicPlane::make(std::uint64_t width, std::uint64_t height) {
    MosaicPlane p;
    p.width = width;
    p.height = height;
    p.stride = width + 12;
    p.samples.assign(static_cast<std::size_t>(p.stride * (height + 12)), 0.0f);
    return p;
}

void MosaicPlane::fill_border() {
    if (width == 0 || height == 0) return;
    auto mirror = [](std::int64_t i, std::int64_t n) {
        std::int64_t r = std::abs(i - 6);
        if (r >= n) r = 2 * n - r - 2;
        r = r < 0 ? 0 : std::min(r, n - 1);
        return static_cast<std::size_t>(r + 6);
    };
    const auto w = static_cast<std::int64_t>(width), h = static_cast<std::int64_t>(height);
    for (std::size_t row = 6; row < height + 6; ++row) {
        float* r = samples.data() + row * stride;
        for (std::int64_t c = 0; c < 6; ++c) r[c] = r[mirror(c, w)];
        for (std::int64_t c = w + 6; c < static_cast<std::int64_t>(stride); ++c) r[c] = r[mirror(c, w)];
    }
    auto copy_row = [&](std::int64_t row) {
        const std::size_t src = mirror(row, h);
        std::copy_n(samples.data() + src * stride, stride, samples.data() + static_cast<std::size_t>(row) * stride);
    };
    for (std::int64_t row = 0; row < 6; ++row) copy_row(row);
    for (std::int64_t row = h + 6; row < h + 12; ++row) copy_row(row);
}

std::uint32_t pack_pattern(const std::array<std::uint8_t, 4>& b) {
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

std::vector<float> demosaic(const MosaicPlane& plane, std::uint32_t pattern, DemosaicMethod method,
                            const Mat3& camera_to_xyz) {
    std::vector<float> out(static_cast<std::size_t>(plane.width * plane.height * 3), 0.0f);
    if (plane.width == 0 || plane.height == 0 || plane.samples.size() < plane.stride * (plane.height + 12)) return out;
    if (method == DemosaicMethod::Ahd) {
        AhdContext ctx;
        static constexpr double white[3] = {0.9642, 1.0, 0.8249};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) ctx.xyz[r * 3 + c] = static_cast<float>(camera_to_xyz[r * 3 + c]) / static_cast<float>(white[r]);
        ctx.table.resize(16386);
        for (std::size_t j = 0; j <= 16384; ++j) ctx.table[j] = lab_f(static_cast<double>(j) / 8192.0);
        ctx.table[16385] = lab_f(2.0 + 1.0 / 8192.0);
        const std::uint64_t bands = (plane.height + 31) / 32;
        core::parallel_for(bands, [&](std::size_t b) {
            const std::uint64_t r0 = b * 32;
            ahd_band(plane, pattern, ctx, r0, std::min<std::uint64_t>(32, plane.height - r0), out.data());
        });
        return out;
    }
    KernelSet kernels;
    if (method == DemosaicMethod::Mhc) kernels = build_mhc_kernels(pattern, plane.stride);
    const std::uint64_t R = rows_per_band(plane.width);
    const std::uint64_t bands = (plane.height + R - 1) / R;
    core::parallel_for(bands, [&](std::size_t b) {
        const std::uint64_t y0 = b * R;
        interpolate_band(plane, pattern, method, kernels, y0, std::min(plane.height, y0 + R), out.data());
    });
    return out;
}

}  // namespace lf::raw
