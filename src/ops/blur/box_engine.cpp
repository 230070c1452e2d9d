#include "ops/blur/box_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "core/panic.h"
#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::ops {
namespace {

constexpr std::size_t kLaneBlock = 64;
constexpr std::int32_t kBandColumns = 64;
constexpr std::size_t kRowChunk = 16;

// The sliding mean over elements reached through `at(p)`, in blocks of lanes
// so the running sums live on the stack. Every lane sees the same operations
// in the same order whatever the element width, so the specialised widths
// and the general loop give identical values.
template <std::size_t E, class At>
void slide(At at, float* dst, std::size_t outputs, std::size_t element, std::uint32_t half) {
    const float scale = 1.0f / static_cast<float>(2 * std::uint64_t{half} + 1);
    const std::size_t window = 2 * std::size_t{half} + 1;
    const std::size_t width = E == 0 ? element : E;
    for (std::size_t b0 = 0; b0 < width; b0 += kLaneBlock) {
        const std::size_t lanes = E == 0 ? std::min(kLaneBlock, width - b0) : E;
        float acc[E == 0 ? kLaneBlock : E] = {};
        for (std::size_t p = 0; p < window; ++p) {
            const float* s = at(p) + b0;
            for (std::size_t l = 0; l < lanes; ++l) acc[l] += s[l];
        }
        for (std::size_t i = 0; i < outputs; ++i) {
            float* d = dst + i * width + b0;
            for (std::size_t l = 0; l < lanes; ++l) d[l] = scale * acc[l];
            if (i + 1 == outputs) break;
            const float* add = at(i + window) + b0;
            const float* sub = at(i) + b0;
            for (std::size_t l = 0; l < lanes; ++l) {
                acc[l] += add[l];
                acc[l] -= sub[l];
            }
        }
    }
}

template <class At>
void slide_any(At at, float* dst, std::size_t outputs, std::size_t element, std::uint32_t half) {
    switch (element) {
        case 1: return slide<1>(at, dst, outputs, element, half);
        case 2: return slide<2>(at, dst, outputs, element, half);
        case 3: return slide<3>(at, dst, outputs, element, half);
        case 4: return slide<4>(at, dst, outputs, element, half);
        case 5: return slide<5>(at, dst, outputs, element, half);
        default: return slide<0>(at, dst, outputs, element, half);
    }
}

std::int32_t sat32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

void unpremultiply(float* px, std::size_t pixels, std::size_t channels) {
    for (std::size_t p = 0; p < pixels; ++p, px += channels) {
        const float a = px[channels - 1];
        for (std::size_t j = 0; j + 1 < channels; ++j) px[j] = a > 1e-7f ? px[j] / a : 0.0f;
    }
}

// Band x-ranges of the target: starts at multiples of 64, clipped to the target.
std::vector<std::pair<std::int32_t, std::int32_t>> column_bands(const geom::Rect& target) {
    std::vector<std::pair<std::int32_t, std::int32_t>> bands;
    if (target.is_empty()) return bands;
    std::int64_t x = std::int64_t{target.x0} - (((std::int64_t{target.x0} % 64) + 64) % 64);
    for (; x < target.x1; x += kBandColumns) {
        bands.emplace_back(sat32(std::max<std::int64_t>(x, target.x0)),
                           sat32(std::min<std::int64_t>(x + kBandColumns, target.x1)));
    }
    return bands;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> blur_box_plan(std::uint8_t mode, float radius) {
    if (!(radius > 0.0f)) return std::nullopt;  // also NaN
    if (mode == 1) {
        const std::uint64_t n = saturating_round<std::uint64_t>(std::min(radius, kMaxBoxRadius));
        if (n <= 4) return std::nullopt;
        return std::vector<std::uint32_t>{static_cast<std::uint32_t>(2 * n + 1)};
    }
    if (mode != 0 || !(radius > 4.0f)) return std::nullopt;
    return three_box_widths(std::min(radius, kMaxGaussianRadius));
}

std::vector<std::uint32_t> three_box_widths(double sigma) {
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    std::int32_t wl = saturating_cast<std::int32_t>(std::floor(ideal));
    if (wl % 2 == 0) wl -= 1;
    wl = std::max(wl, 1);
    const double w = wl;
    const double m_ideal = (12.0 * sigma * sigma - 3.0 * w * w - 12.0 * w - 9.0) / (-4.0 * w - 4.0);
    const std::int64_t m = std::clamp<std::int64_t>(saturating_round<std::int64_t>(m_ideal), 0, 3);
    std::vector<std::uint32_t> widths(3);
    for (std::int64_t i = 0; i < 3; ++i) widths[i] = static_cast<std::uint32_t>(i < m ? wl : wl + 2);
    return widths;
}

void box_mean_run(std::span<const float> source, std::span<float> destination, std::size_t element,
                  std::uint32_t half) {
    if (element == 0) panic("box run element width is zero");
    const std::size_t outputs = destination.size() / element;
    if (outputs == 0) return;
    if (source.size() < (outputs + 2 * std::size_t{half}) * element) panic("box run shorter than its window");
    const float* s = source.data();
    slide_any([s, element](std::size_t p) { return s + p * element; }, destination.data(), outputs, element, half);
}

std::optional<std::vector<PixelBand>> box_blur_bands(const geom::Rect& bounds, const RowReader& reader,
                                                     const geom::Rect& target, std::size_t channels,
                                                     bool alpha, std::span<const std::uint32_t> widths,
                                                     const CancelCheck& cancel) {
    const auto bands = column_bands(target);
    const std::size_t th = static_cast<std::size_t>(target.height());
    std::int64_t reach = 0;
    for (std::uint32_t w : widths) reach += w >> 1;
    if (reach > INT32_MAX / 4) panic("box reach out of range");
    const std::int32_t a = static_cast<std::int32_t>(reach);
    const geom::Rect expanded{sat32(std::int64_t{target.x0} - a), sat32(std::int64_t{target.y0} - a),
                              sat32(std::int64_t{target.x1} + a), sat32(std::int64_t{target.y1} + a)};
    const geom::Rect clipped = expanded.intersect(bounds);

    std::vector<PixelBand> result;
    auto zero_bands = [&] {
        for (auto [bx0, bx1] : bands) {
            result.push_back({{bx0, target.y0, bx1, target.y1},
                              std::vector<float>(static_cast<std::size_t>(bx1 - bx0) * th * channels, 0.0f)});
        }
        return result;
    };
    if (target.is_empty()) return result;
    if (clipped.is_empty() || channels == 0) return zero_bands();

    // Virtual edge padding: element p of a padded run is element clamp(p - lead)
    // of the real one, so a reach far beyond the bounds costs no copies.
    const std::size_t tw = static_cast<std::size_t>(target.width());
    const std::size_t cw = static_cast<std::size_t>(clipped.width());
    const std::size_t ch = static_cast<std::size_t>(clipped.height());
    // Measured from the unsaturated grown rectangle, so the boxes always leave
    // exactly the target's extent.
    const std::int64_t lead_x = std::int64_t{clipped.x0} - (std::int64_t{target.x0} - a);
    const std::int64_t lead_y = std::int64_t{clipped.y0} - (std::int64_t{target.y0} - a);
    const std::size_t padded_w = tw + 2 * static_cast<std::size_t>(a);
    const std::size_t padded_h = th + 2 * static_cast<std::size_t>(a);
    const std::size_t row_len = tw * channels;

    std::atomic<bool> cancelled{false};
    // Every row of it is written by its own row task before the bands read it;
    // left uninitialised so the pages are first touched in parallel.
    const std::unique_ptr<float[]> horizontal(new float[ch * row_len]);
    core::parallel_chunks(ch, kRowChunk, [&](std::size_t, std::size_t r0, std::size_t r1) {
        std::vector<float> row(cw * channels);
        std::vector<float> s1;
        std::vector<float> s2;
        for (std::size_t r = r0; r < r1; ++r) {
            if (cancelled.load(std::memory_order_relaxed) || cancel()) {
                cancelled = true;
                return;
            }
            reader(clipped.y0 + static_cast<std::int32_t>(r), clipped.x0, clipped.x1, row);
            if (alpha && channels > 1) {
                for (std::size_t p = 0; p < row.size(); p += channels) {
                    for (std::size_t j = 0; j + 1 < channels; ++j) row[p + j] *= row[p + channels - 1];
                }
            }
            std::size_t len = padded_w;
            const float* src = row.data();
            float* out_row = horizontal.get() + r * row_len;
            for (std::size_t b = 0; b < widths.size(); ++b) {
                const std::uint32_t h = widths[b] >> 1;
                const std::size_t out_len = len - 2 * std::size_t{h};
                float* dst;
                if (b + 1 == widths.size()) {
                    dst = out_row;
                } else {
                    auto& buf = (b % 2 == 0) ? s1 : s2;
                    buf.resize(out_len * channels);
                    dst = buf.data();
                }
                if (b == 0) {
                    const std::int64_t last = static_cast<std::int64_t>(cw) - 1;
                    slide_any(
                        [src, lead_x, last, channels](std::size_t p) {
                            return src + std::clamp<std::int64_t>(static_cast<std::int64_t>(p) - lead_x, 0, last) *
                                             static_cast<std::int64_t>(channels);
                        },
                        dst, out_len, channels, h);
                } else {
                    box_mean_run({src, len * channels}, {dst, out_len * channels}, channels, h);
                }
                src = dst;
                len = out_len;
            }
            if (widths.empty()) {
                for (std::size_t x = 0; x < tw; ++x) {
                    const std::int64_t sx = std::clamp<std::int64_t>(static_cast<std::int64_t>(x) - lead_x, 0,
                                                                     static_cast<std::int64_t>(cw) - 1);
                    std::copy_n(row.data() + sx * channels, channels, out_row + x * channels);
                }
            }
        }
    });
    if (cancelled) return std::nullopt;

    result.resize(bands.size());
    core::parallel_for(bands.size(), [&](std::size_t bi) {
        auto [bx0, bx1] = bands[bi];
        PixelBand& band = result[bi];
        band.rect = {bx0, target.y0, bx1, target.y1};
        if (cancel()) return;
        const std::size_t element = static_cast<std::size_t>(bx1 - bx0) * channels;
        const std::size_t offset = static_cast<std::size_t>(bx0 - target.x0) * channels;
        band.pixels.resize(th * element);
        std::vector<float> s1;
        std::vector<float> s2;
        std::size_t len = padded_h;
        const float* src = nullptr;
        for (std::size_t b = 0; b < widths.size(); ++b) {
            const std::uint32_t h = widths[b] >> 1;
            const std::size_t out_len = len - 2 * std::size_t{h};
            float* dst;
            if (b + 1 == widths.size()) {
                dst = band.pixels.data();
            } else {
                auto& buf = (b % 2 == 0) ? s1 : s2;
                buf.resize(out_len * element);
                dst = buf.data();
            }
            if (b == 0) {
                const float* base = horizontal.get() + offset;
                const std::int64_t last = static_cast<std::int64_t>(ch) - 1;
                slide_any(
                    [base, lead_y, last, row_len](std::size_t p) {
                        return base + std::clamp<std::int64_t>(static_cast<std::int64_t>(p) - lead_y, 0, last) *
                                          static_cast<std::int64_t>(row_len);
                    },
                    dst, out_len, element, h);
            } else {
                box_mean_run({src, len * element}, {dst, out_len * element}, element, h);
            }
            src = dst;
            len = out_len;
        }
        if (widths.empty()) {
            for (std::size_t y = 0; y < th; ++y) {
                const std::int64_t sy = std::clamp<std::int64_t>(static_cast<std::int64_t>(y) - lead_y, 0,
                                                                 static_cast<std::int64_t>(ch) - 1);
                std::copy_n(horizontal.get() + sy * row_len + offset, element, band.pixels.data() + y * element);
            }
        }
        if (alpha && channels > 1) unpremultiply(band.pixels.data(), band.pixels.size() / channels, channels);
    });
    if (cancel()) return std::nullopt;
    for (auto& band : result) {
        if (band.pixels.empty() && !band.rect.is_empty()) return std::nullopt;  // a band saw the cancel
    }
    return result;
}

std::vector<float> box_blur_float_image(const FloatImage& image, const geom::Rect& target, bool alpha,
                                        std::span<const std::uint32_t> widths) {
    const std::size_t c = image.channels;
    const std::size_t tw = static_cast<std::size_t>(target.width());
    std::vector<float> out(tw * static_cast<std::size_t>(target.height()) * c, 0.0f);
    const RowReader reader = [&image, c](std::int32_t y, std::int32_t x0, std::int32_t x1, std::span<float> row) {
        const float* s = image.data.data() + image.index(x0, y);
        std::copy(s, s + static_cast<std::size_t>(x1 - x0) * c, row.begin());
    };
    const auto bands = box_blur_bands(image.rect, reader, target, c, alpha, widths, [] { return false; });
    if (!bands) return out;
    core::parallel_for(bands->size(), [&](std::size_t b) {
        const PixelBand& band = (*bands)[b];
        const std::size_t bw = static_cast<std::size_t>(band.rect.width()) * c;
        const std::size_t off = static_cast<std::size_t>(band.rect.x0 - target.x0) * c;
        for (std::size_t y = 0; y < static_cast<std::size_t>(band.rect.height()); ++y) {
            std::copy_n(band.pixels.data() + y * bw, bw, out.data() + y * tw * c + off);
        }
    });
    return out;
}

}  // namespace lf::ops
