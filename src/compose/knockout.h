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
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "compose/limits.h"
#include "compose/rgba_buffer.h"
#include "geom/rect.h"

namespace lf::compose {

// Numbered as the layer's knockout setting (none 0, shallow 1, deep 2).
enum class KnockoutKind : std::uint8_t { None = 0, Shallow = 1, Deep = 2 };

// The stack holds the chunk's base entry and one entry for each group level.
inline constexpr std::size_t kKnockoutStackLimit = kMaxGroupDepth + 1;

namespace knockout {

// Starts the calling thread's stack for one chunk: sets aside the thread's
// current stack, seeds a new one with a copy of `base` marked isolated, and
// puts the old stack back when the scope ends.
class Scope {
public:
    explicit Scope(const RgbaF32Buffer& base);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// Copies the buffer onto the stack when it already holds between 1 and
// kKnockoutStackLimit - 1 entries; returns whether it pushed.
bool push(const RgbaF32Buffer& buffer, bool isolated);
// Removes the top entry, if any.
void pop();
// The backdrop for a setting over `rect`: shallow (and none) the top entry,
// deep the topmost isolated entry; nothing when there is no such entry. The
// entry's pixels where it covers `rect`, transparent elsewhere.
std::optional<RgbaF32Buffer> backdrop(KnockoutKind kind, const geom::Rect& rect);
// Entries on the calling thread's stack.
std::size_t depth();

}  // namespace knockout

// The names the layer-stack passes use.
using KnockoutScope = knockout::Scope;
inline bool knockout_push(const RgbaF32Buffer& buffer, bool isolated) { return knockout::push(buffer, isolated); }
inline void knockout_pop() { knockout::pop(); }
inline std::optional<RgbaF32Buffer> knockout_backdrop(KnockoutKind kind, const geom::Rect& rect) {
    return knockout::backdrop(kind, rect);
}

}  // namespace lf::compose
