#include "compose/knockout.h"

#include <utility>

#include "compose/knockout_stack.h"

namespace lf::compose::knockout {

namespace {
using Stack = detail::KnockoutStack<RgbaF32Buffer>;
}

struct Scope::Saved {
    std::vector<Stack::Entry> stack;
};

Scope::Scope(const RgbaF32Buffer& base) : saved_(std::make_unique<Saved>(Saved{Stack::begin(base)})) {}

Scope::~Scope() { Stack::restore(std::move(saved_->stack)); }

bool push(const RgbaF32Buffer& buffer, bool isolated) { return Stack::push(buffer, isolated); }

void pop() { Stack::pop(); }

std::size_t depth() { return Stack::depth(); }

std::optional<RgbaF32Buffer> backdrop(KnockoutKind kind, const geom::Rect& rect) { return Stack::backdrop(kind, rect); }

}  // namespace lf::compose::knockout
