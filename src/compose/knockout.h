#pragma once
// Knockout backdrops: a layer or group whose knockout is shallow or deep shows,
// inside its own pixels, a backdrop from further down the stack instead of
// the layers directly beneath it. Each compositing thread keeps a stack of
// candidate backdrops, one entry per enclosing level being composited there.
//
//   - The document pass starts the stack for the chunk it composites with a
//     KnockoutScope holding the document's background (transparent when there
//     is none), marked isolated. Without a scope the stack is empty, pushes do
//     nothing and lookups find nothing.
//   - An isolated group pushes its empty starting buffer (isolated) around its
//     children; a pass-through group composited straight onto the accumulator
//     pushes the accumulator as it stands (not isolated). Each pops only when
//     its push succeeded.
//   - A knockout layer asks for its backdrop over the accumulator's rectangle.
//
// Per-thread: nothing is shared between threads. A scope saves whatever stack
// the thread had and restores it when it ends, so a pool thread that picks up
// another chunk in the middle of one never mixes their backdrops.

#include <cstddef>
#include <optional>
#include <vector>

#include "compose/limits.h"
#include "compose/rgba_buffer.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

// The stack holds the chunk's base entry and one entry for each group level.
inline constexpr std::size_t kKnockoutStackLimit = kMaxGroupDepth + 1;

// The per-thread backdrop stack over one buffer type (a `rect`, row-major
// `pixels` and a `transparent(rect)` constructor): `knockout` for RGBA, and
// `cmyk_knockout` in cmyk_buffer.h for CMYK, each with a stack of its own.
template <class Buffer>
class KnockoutBackdrops {
public:
    struct Entry {
        Buffer buffer;
        bool isolated = false;
    };

    // Starts the calling thread's stack for one chunk: sets aside the
    // thread's current stack, seeds a new one with a copy of `base` marked
    // isolated, and puts the old stack back when the scope ends.
    class Scope {
    public:
        explicit Scope(const Buffer& base) : saved_(begin(base)) {}
        ~Scope() { restore(std::move(saved_)); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::vector<Entry> saved_;
    };

    // Copies the buffer onto the stack when it already holds between 1 and
    // kKnockoutStackLimit - 1 entries; returns whether it pushed.
    static bool push(const Buffer& buffer, bool isolated);
    // Removes the top entry, if any.
    static void pop();
    // The backdrop for a layer's knockout over `rect`: shallow (and none) the
    // top entry, deep the topmost isolated entry; nothing when there is no
    // such entry. The entry's pixels where it covers `rect`, transparent
    // elsewhere.
    static std::optional<Buffer> backdrop(doc::Knockout kind, const geom::Rect& rect);
    // Entries on the calling thread's stack.
    static std::size_t depth();

private:
    static std::vector<Entry> begin(const Buffer& base);
    static void restore(std::vector<Entry>&& old);
};

using knockout = KnockoutBackdrops<RgbaF32Buffer>;

// The names the layer-stack passes use.
using KnockoutScope = knockout::Scope;
inline bool knockout_push(const RgbaF32Buffer& buffer, bool isolated) { return knockout::push(buffer, isolated); }
inline void knockout_pop() { knockout::pop(); }
inline std::optional<RgbaF32Buffer> knockout_backdrop(doc::Knockout kind, const geom::Rect& rect) {
    return knockout::backdrop(kind, rect);
}

}  // namespace lf::compose
