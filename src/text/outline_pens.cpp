#include "text/outline_pens.h"

namespace lf::text {

void ProfilePen::move_to(float x, float y) {
    sx = cx = x;
    sy = cy = y;
}

void ProfilePen::line_to(float x, float y) {
    segments.push_back({cx, cy, x, y});
    cx = x;
    cy = y;
}

void ProfilePen::quad_to(float qx, float qy, float x, float y) {
    float px = cx, py = cy;
    const float x0 = cx, y0 = cy;
    for (int i = 1; i <= 8; ++i) {
        float nx = x, ny = y;
        if (i < 8) {
            const float t = static_cast<float>(i) / 8.0f, u = 1 - t;
            nx = u * u * x0 + 2 * t * u * qx + t * t * x;
            ny = u * u * y0 + 2 * t * u * qy + t * t * y;
        }
        segments.push_back({px, py, nx, ny});
        px = nx;
        py = ny;
    }
    cx = x;
    cy = y;
}

void ProfilePen::cubic_to(float q1x, float q1y, float q2x, float q2y, float x, float y) {
    float px = cx, py = cy;
    const float x0 = cx, y0 = cy;
    for (int j = 1; j <= 12; ++j) {
        const float t = static_cast<float>(j) / 12.0f, u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        const float nx = a * x0 + b * q1x + c * q2x + d * x;
        const float ny = a * y0 + b * q1y + c * q2y + d * y;
        segments.push_back({px, py, nx, ny});
        px = nx;
        py = ny;
    }
    cx = px;
    cy = py;
}

void ProfilePen::close() {
    if (cx != sx || cy != sy) segments.push_back({cx, cy, sx, sy});
    cx = sx;
    cy = sy;
}

void ProfilePen::draw(const std::vector<OutlineElement>& elements) {
    for (const auto& e : elements) {
        const auto& c = e.c;
        switch (e.tag) {
            case 0: move_to(c[0], c[1]); break;
            case 1: line_to(c[0], c[1]); break;
            case 2: quad_to(c[0], c[1], c[2], c[3]); break;
            case 3: cubic_to(c[0], c[1], c[2], c[3], c[4], c[5]); break;
            default: close(); break;
        }
    }
}

}  // namespace lf::text
