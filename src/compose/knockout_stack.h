#pragma once

// The per-thread stack of knockout backdrops behind knockout.h (RGB) and the
// CMYK one in cmyk_buffer.h: one implementation over the buffer type, which
// has a `rect`, row-major `pixels` and a `transparent(rect)` constructor.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "compose/knockout.h"

namespace lf::compose::detail {

template <class Buffer>
struct KnockoutStack {
    struct Entry {
        Buffer buffer;
        bool isolated = false;
    };

    static std::vector<Entry>& entries() {
        thread_local std::vector<Entry> stack;
        return stack;
    }

    // Sets the calling thread's stack aside, seeds a new one with `base`
    // (isolated) and returns the old one, to go back with restore().
    static std::vector<Entry> begin(const Buffer& base) {
        std::vector<Entry> old = std::exchange(entries(), {});
        entries().push_back({base, true});
        return old;
    }
    static void restore(std::vector<Entry>&& old) { entries() = std::move(old); }

    static bool push(const Buffer& buffer, bool isolated) {
        auto& s = entries();
        if (s.empty() || s.size() >= kKnockoutStackLimit) return false;
        s.push_back({buffer, isolated});
        return true;
    }

    static void pop() {
        if (auto& s = entries(); !s.empty()) s.pop_back();
    }

    static std::size_t depth() { return entries().size(); }

    // Shallow (and none): the top entry; deep: the topmost isolated entry.
    // The entry's pixels where it covers `rect`, transparent elsewhere.
    static std::optional<Buffer> backdrop(KnockoutKind kind, const geom::Rect& rect) {
        const auto& s = entries();
        const Entry* chosen = nullptr;
        if (kind == KnockoutKind::Deep) {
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
};

}  // namespace lf::compose::detail
