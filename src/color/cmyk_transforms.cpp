#include "color/cmyk_transforms.h"

#include <algorithm>

#include <tbb/task_arena.h>

#include "color/convert.h"
#include "core/panic.h"

namespace lf::color {

// ---------------------------------------------------------------------------
// ICC side. These three builders are where the colour-management engine plugs
// in: each wraps its ColorTransform (flags 0x10101: relative colorimetric,
// black-point compensation, exact evaluation) in a PixelTransform. Until they
// build something, every CMYK conversion uses the closed-form formulas.
// ---------------------------------------------------------------------------
namespace {

// Built-in coated CMYK profile to built-in sRGB profile; null when that fails.
PixelTransformPtr build_default_cmyk_to_srgb() { return nullptr; }

// Built-in sRGB profile to built-in coated CMYK profile; null when that fails.
PixelTransformPtr build_default_srgb_to_cmyk() { return nullptr; }

// A document profile's transforms: parse the bytes; null on a parse error, for
// a colour space other than CMYK, or for a profile whose fingerprint equals the
// built-in coated CMYK profile's (the defaults serve it); else build to_srgb
// (profile to built-in sRGB) and then from_srgb (built-in sRGB to profile),
// null if either fails.
CmykTransformsPtr build_profile_transforms(std::span<const std::uint8_t> /*icc*/) { return nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Per-thread slot
// ---------------------------------------------------------------------------
namespace {

constexpr const char* kSlotBusy = "the thread's CMYK transform slot is already in use";
constexpr const char* kSlotGone = "the thread's CMYK transform slot was used during thread teardown";

struct Slot {
    CmykTransformsPtr value;
    unsigned readers = 0;  // conversions evaluating through the slot right now
    bool writing = false;
    ~Slot();
};

// Trivially destructible, so it stays readable while the thread's other
// locals are being destroyed.
thread_local bool t_slot_gone = false;
thread_local Slot t_slot;

Slot::~Slot() { t_slot_gone = true; }

inline Slot& slot() {
    if (t_slot_gone) panic(kSlotGone);
    return t_slot;
}

class ReadBorrow {
public:
    explicit ReadBorrow(Slot& s) : s_(s) {
        if (s_.writing) panic(kSlotBusy);
        ++s_.readers;
    }
    ~ReadBorrow() { --s_.readers; }
    ReadBorrow(const ReadBorrow&) = delete;
    ReadBorrow& operator=(const ReadBorrow&) = delete;

private:
    Slot& s_;
};

class WriteBorrow {
public:
    explicit WriteBorrow(Slot& s) : s_(s) {
        if (s_.writing || s_.readers != 0) panic(kSlotBusy);
        s_.writing = true;
    }
    ~WriteBorrow() { s_.writing = false; }
    WriteBorrow(const WriteBorrow&) = delete;
    WriteBorrow& operator=(const WriteBorrow&) = delete;

private:
    Slot& s_;
};

}  // namespace

void set_thread_cmyk_transform(CmykTransformsPtr value) {
    Slot& s = slot();
    WriteBorrow w(s);
    s.value = std::move(value);  // releases the previous reference
}

CmykTransformsPtr thread_cmyk_transform() {
    Slot& s = slot();
    ReadBorrow r(s);
    return s.value;
}

namespace detail {

bool thread_cmyk_slot_empty() {
    Slot& s = slot();
    ReadBorrow r(s);
    return s.value == nullptr;
}

CmykTransformsPtr exchange_thread_cmyk_transform(CmykTransformsPtr value) {
    Slot& s = slot();
    WriteBorrow w(s);
    std::swap(s.value, value);
    return value;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Default transforms and the profile cache
// ---------------------------------------------------------------------------

// Built under the one-time initialisation of a function-local static: concurrent
// first users wait, and a failure (null) is kept, never retried. Isolated so
// that a builder which runs parallel work cannot pick up an unrelated task that
// would itself wait for this initialisation.
const PixelTransformPtr& default_cmyk_to_srgb_transform() {
    static const PixelTransformPtr t = tbb::this_task_arena::isolate([] { return build_default_cmyk_to_srgb(); });
    return t;
}

const PixelTransformPtr& default_srgb_to_cmyk_transform() {
    static const PixelTransformPtr t = tbb::this_task_arena::isolate([] { return build_default_srgb_to_cmyk(); });
    return t;
}

CmykTransformsPtr CmykTransformsCache::get(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return nullptr;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return e.bytes.expired(); });
        for (const Entry& e : entries_) {
            // Same control block: the very same shared buffer.
            if (!e.bytes.owner_before(bytes) && !bytes.owner_before(e.bytes)) return e.value;
        }
    }
    CmykTransformsPtr value = build_(*bytes);
    {
        std::lock_guard lock(mutex_);
        entries_.push_back({bytes, value});
    }
    return value;
}

std::size_t CmykTransformsCache::live_entries() {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.bytes.expired(); }));
}

CmykTransformsPtr cmyk_transforms_for_profile(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    static CmykTransformsCache cache(&build_profile_transforms);
    return cache.get(bytes);
}

// ---------------------------------------------------------------------------
// The two CMYK conversions
// ---------------------------------------------------------------------------

std::array<float, 3> cmyk_to_srgb(std::array<float, 4> cmyk) {
    std::array<float, 3> out;
    {
        Slot& s = slot();
        ReadBorrow r(s);
        if (const PixelTransform* t = s.value ? s.value->to_srgb.get() : nullptr) {
            t->eval_pixel(cmyk, out);
            return out;
        }
    }
    if (const auto& t = default_cmyk_to_srgb_transform()) {
        t->eval_pixel(cmyk, out);
        return out;
    }
    return cmyk_to_srgb_formula(cmyk);
}

std::array<float, 4> srgb_to_cmyk(std::array<float, 3> rgb) {
    const auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };  // NaN passes
    const std::array<float, 3> in{clamp01(rgb[0]), clamp01(rgb[1]), clamp01(rgb[2])};
    std::array<float, 4> out;
    {
        Slot& s = slot();
        ReadBorrow r(s);
        if (const PixelTransform* t = s.value ? s.value->from_srgb.get() : nullptr) {
            t->eval_pixel(in, out);
            return out;
        }
    }
    if (const auto& t = default_srgb_to_cmyk_transform()) {
        t->eval_pixel(in, out);
        return out;
    }
    return srgb_to_cmyk_formula(rgb);
}

}  // namespace lf::color
