#pragma once
// Test helpers: photo-like float images and their OpenCV views.

#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "ops/filter/float_image.h"

namespace lf::ops::testing_peer {

// Smooth gradients, edges and a little noise, deterministic; alpha (the last
// channel when `alpha`) varies between 0.25 and 1 with some fully clear pixels.
inline FloatImage photo_like_image(const geom::Rect& rect, std::size_t channels, bool alpha,
                                   std::uint32_t seed = 1) {
    FloatImage img{std::vector<float>(static_cast<std::size_t>(rect.area()) * channels), rect, channels};
    std::uint32_t s = seed * 2654435761u + 1u;
    auto noise = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s & 0xffff) / 65535.0f;
    };
    std::size_t i = 0;
    for (std::int32_t y = rect.y0; y < rect.y1; ++y) {
        for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
            for (std::size_t c = 0; c < channels; ++c, ++i) {
                float v = 0.5f + 0.35f * std::sin(0.07f * x * (c + 1) + 0.05f * y) + 0.1f * (noise() - 0.5f);
                if (((x / 9) + (y / 7) + static_cast<std::int32_t>(c)) % 5 == 0) v = 0.9f;
                if (alpha && c + 1 == channels) v = ((x + y) % 23 == 0) ? 0.0f : 0.25f + 0.75f * noise();
                img.data[i] = v;
            }
        }
    }
    return img;
}

// A copy as an OpenCV matrix of `channels` float channels.
inline cv::Mat to_mat(const FloatImage& img) {
    cv::Mat m(static_cast<int>(img.height()), static_cast<int>(img.width()),
              CV_32FC(static_cast<int>(img.channels)));
    std::copy(img.data.begin(), img.data.end(), m.ptr<float>());
    return m;
}

inline std::vector<float> from_mat(const cv::Mat& m) {
    cv::Mat c = m.isContinuous() ? m : m.clone();
    return std::vector<float>(c.ptr<float>(), c.ptr<float>() + c.total() * c.channels());
}

inline float max_abs_diff(const std::vector<float>& a, const std::vector<float>& b) {
    float d = a.size() == b.size() ? 0.0f : INFINITY;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

}  // namespace lf::ops::testing_peer
