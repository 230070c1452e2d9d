#include "compose/knockout.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lf::compose::knockout {

namespace {

struct Entry {
    RgbaF32Buffer buffer;
    bool isolated = false;
};

thread_local std::vector<Entry> t_stack;

}  // namespace

struct Scope::Saved {
    std::vector<Entry> stack;
};

Scope::Scope(const RgbaF32Buffer& base) : saved_(std::make_unique<Saved>(Saved{std::exchange(t_stack, {})})) {
    t_stack.push_back({base, true});
}

Scope::~Scope() {
    t_stack = std::move(saved_->stack);
}

bool push(const RgbaF32Buffer& buffer, bool isolated) {
    if (t_stack.empty() || t_stack.size() >= kKnockoutStackLimit) return false;
    t_stack.push_back({buffer, isolated});
    return true;
}

void pop() {
    if (!t_stack.empty()) t_stack.pop_back();
}

std::size_t depth() { return t_stack.size(); }

std::optional<RgbaF32Buffer> backdrop(KnockoutKind kind, const geom::Rect& rect) {
    const Entry* chosen = nullptr;
    if (kind == KnockoutKind::Deep) {
        for (auto it = t_stack.rbegin(); it != t_stack.rend(); ++it)
            if (it->isolated) {
                chosen = &*it;
                break;
            }
    } else if (!t_stack.empty()) {
        chosen = &t_stack.back();
    }
    if (!chosen) return std::nullopt;
    const RgbaF32Buffer& src = chosen->buffer;
    if (src.rect == rect) return src;
    RgbaF32Buffer out = RgbaF32Buffer::transparent(rect);
    const geom::Rect overlap = rect.intersect(src.rect);
    if (overlap.is_empty()) return out;
    const auto n = static_cast<std::size_t>(overlap.width());
    const auto src_w = static_cast<std::size_t>(src.rect.width());
    const auto dst_w = static_cast<std::size_t>(rect.width());
    for (std::int32_t y = overlap.y0; y < overlap.y1; ++y) {
        const std::size_t s = static_cast<std::size_t>(y - src.rect.y0) * src_w + static_cast<std::size_t>(overlap.x0 - src.rect.x0);
        const std::size_t d = static_cast<std::size_t>(y - rect.y0) * dst_w + static_cast<std::size_t>(overlap.x0 - rect.x0);
        if (s + n > src.pixels.size()) break;  // a buffer shorter than its rectangle
        std::copy_n(src.pixels.begin() + static_cast<std::ptrdiff_t>(s), n, out.pixels.begin() + static_cast<std::ptrdiff_t>(d));
    }
    return out;
}

}  // namespace lf::compose::knockout
