#pragma once
// Pens that keep a glyph outline's drawing commands: PathRecorder keeps them as
// they come; ProfilePen flattens them into straight segments at fixed steps.

#include <array>
#include <vector>

#include "text/font_data.h"

namespace lf::text {

struct PathRecorder {
    std::vector<OutlineElement> elements;
    void move_to(float x, float y) { elements.push_back({0, {x, y}}); }
    void line_to(float x, float y) { elements.push_back({1, {x, y}}); }
    void quad_to(float cx, float cy, float x, float y) { elements.push_back({2, {cx, cy, x, y}}); }
    void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
        elements.push_back({3, {c1x, c1y, c2x, c2y, x, y}});
    }
    void close() { elements.push_back({4, {}}); }
};

// Quadratics become 8 segments, cubics 12; close adds the way back to the
// contour's start when the pen is elsewhere; a move leaves a contour open.
struct ProfilePen {
    std::vector<std::array<float, 4>> segments;
    float sx = 0, sy = 0, cx = 0, cy = 0;

    void move_to(float x, float y);
    void line_to(float x, float y);
    void quad_to(float qx, float qy, float x, float y);
    void cubic_to(float q1x, float q1y, float q2x, float q2y, float x, float y);
    void close();
    // Replays recorded elements into the pen.
    void draw(const std::vector<OutlineElement>& elements);
};

}  // namespace lf::text
