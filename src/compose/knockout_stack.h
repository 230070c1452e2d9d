#pragma once

// The per-thread stack of knockout backdrops declared in knockout.h: one
// implementation over the buffer type, instantiated for RGBA in knockout.cpp
// and for CMYK in cmyk_buffer.cpp.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "compose/knockout.h"

namespace lf::compose {

template <class Buffer>
std::vector<typename KnockoutBackdrops<Buffer>::Entry>& knockout_entries() {
    thread_local std::vector<typename KnockoutBackdrops<Buffer>::Entry> stack;
    return stack;
}

template <class Buffer>
std::vector<typename KnockoutBackdrops<Buffer>::Entry> KnockoutBackdrops<Buffer>::begin(const Buffer& base) {
    std::vector<Entry> old = std::exchange(knockout_entries<Buffer>(), {});
    knockout_entries<Buffer>().push_back({base, true});
    return old;
}

template <class Buffer>
void KnockoutBackdrops<Buffer>::restore(std::vector<Entry>&& old) {
    knockout_entries<Buffer>() = std::move(old);
}

template <class Buffer>
bool KnockoutBackdrops<Buffer>::push(const Buffer& buffer, bool isolated) {
    auto& s = knockout_entries<Buffer>();
    if (s.empty() || s.size() >= kKnockoutStackLimit) return false;
    s.push_back({buffer, isolated});
    return true;
}

template <class Buffer>
void KnockoutBackdrops<Buffer>::pop() {
    if (auto& s = knockout_entries<Buffer>(); !s.empty()) s.pop_back();
}

template <class Buffer>
std::size_t KnockoutBackdrops<Buffer>::depth() {
    return knockout_entries<Buffer>().size();
}

template <class Buffer>
std::optional<Buffer> KnockoutBackdrops<Buffer>::backdrop(doc::Knockout kind, const geom::Rect& rect) {
    const auto& s = knockout_entries<Buffer>();
    const Entry* chosen = nullptr;
    if (kind == doc::Knockout::Deep) {
        for (auto it = s.rbegin(); it != s.rend(); ++it)
            if (it->isolated) {
                chosen = &*it;
                break;
            }
    } else if (!s.empty()) {
        chosen = &s.back();
    }
    if (!chosen) return std::nullopt;
    const Buffer& src = chosen->buffer;
    if (src.rect == rect) return src;
    Buffer out = Buffer::transparent(rect);
    const geom::Rect overlap = rect.intersect(src.rect);
    if (overlap.is_empty()) return out;
    const auto n = static_cast<std::size_t>(overlap.width());
    const auto src_w = static_cast<std::size_t>(src.rect.width());
    const auto dst_w = static_cast<std::size_t>(rect.width());
    for (std::int32_t y = overlap.y0; y < overlap.y1; ++y) {
        const std::size_t from =
            static_cast<std::size_t>(y - src.rect.y0) * src_w + static_cast<std::size_t>(overlap.x0 - src.rect.x0);
        const std::size_t to =
            static_cast<std::size_t>(y - rect.y0) * dst_w + static_cast<std::size_t>(overlap.x0 - rect.x0);
        // A buffer shorter than its rectangle gives what it has.
        if (from + n > src.pixels.size() || to + n > out.pixels.size()) break;
        std::copy_n(src.pixels.begin() + static_cast<std::ptrdiff_t>(from), n,
                    out.pixels.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

}  // namespace lf::compose
