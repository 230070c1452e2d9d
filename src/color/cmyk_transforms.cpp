#include "color/cmyk_transforms.h"

#include <algorithm>

#include <tbb/task_arena.h>

#include "cms/builtin.h"
#include "cms/transform.h"
#include "color/convert.h"
#include "core/panic.h"

namespace lf::color {

// ---------------------------------------------------------------------------
// ICC side: the colour-management engine's transforms (flags 0x10101: relative
// colorimetric, black-point compensation, exact evaluation) behind the
// PixelTransform interface, evaluated one pixel at a time.
// ---------------------------------------------------------------------------
namespace {

class IccPixelTransform final : public PixelTransform {
public:
    explicit IccPixelTransform(cms::ColorTransform t) : t_(std::move(t)) {}
    void eval_pixel(std::span<const float> in, std::span<float> out) const override {
        if (in.size() < t_.in_channels()) panic_index(t_.in_channels() - 1, in.size());
        float v[cms::kMaxPipelineChannels];
        t_.eval_pixel(in.data(), v);
        const std::size_t n = std::min(out.size(), t_.out_channels());
        std::copy_n(v, n, out.begin());
    }

private:
    cms::ColorTransform t_;
};

cms::IccResult<PixelTransformPtr> icc_transform(const cms::Profile& src, const cms::Profile& dst) {
    auto t = cms::ColorTransform::create(src, dst, cms::kDefaultTransformFlags);
    if (!t) return std::unexpected(std::move(t.error()));
    return std::make_shared<const IccPixelTransform>(std::move(*t));
}

PixelTransformPtr build_default(cms::BuiltinProfile from, cms::BuiltinProfile to) {
    const auto& src = cms::Profile::builtin(from);
    const auto& dst = cms::Profile::builtin(to);
    if (!src || !dst) return nullptr;
    auto t = icc_transform(*src, *dst);
    return t ? *t : nullptr;
}

// Built-in coated CMYK profile to built-in sRGB profile; null when that fails.
PixelTransformPtr build_default_cmyk_to_srgb() {
    return build_default(cms::BuiltinProfile::CoatedCmyk, cms::BuiltinProfile::Srgb);
}

// Built-in sRGB profile to built-in coated CMYK profile; null when that fails.
PixelTransformPtr build_default_srgb_to_cmyk() {
    return build_default(cms::BuiltinProfile::Srgb, cms::BuiltinProfile::CoatedCmyk);
}

// A document profile's transforms: parse the bytes; nothing (with the reason)
// on a parse error or for a colour space other than CMYK; nothing without a
// reason for the built-in coated CMYK profile itself (the defaults serve it);
// else to_srgb (profile to built-in sRGB) and then from_srgb (built-in sRGB to
// profile), nothing with the reason if either fails.
CmykProfileTransforms build_profile_transforms(std::span<const std::uint8_t> icc) {
    auto profile = cms::Profile::parse(icc);
    if (!profile) return {nullptr, profile.error().message()};
    if (profile->color_space != cms::ColorSpace::Cmyk) {
        return {nullptr, "not a CMYK profile (its colour space is " + profile->color_space.name() + ")"};
    }
    const auto& coated = cms::Profile::builtin(cms::BuiltinProfile::CoatedCmyk);
    const std::uint64_t fingerprint = profile->fingerprint();
    if (coated && fingerprint == coated->fingerprint()) return {};
    const auto& srgb = cms::Profile::builtin(cms::BuiltinProfile::Srgb);
    if (!srgb) return {nullptr, "the built-in sRGB profile is not available"};
    auto to = icc_transform(*profile, *srgb);
    if (!to) return {nullptr, to.error().message()};
    auto from = icc_transform(*srgb, *profile);
    if (!from) return {nullptr, from.error().message()};
    return {std::make_shared<const CmykTransforms>(CmykTransforms{std::move(*to), std::move(*from), fingerprint}), {}};
}

}  // namespace

std::string cmyk_fallback_note(std::string_view failure) {
    return "The embedded CMYK profile cannot be used (" + std::string(failure) +
           "); CMYK colours are converted with the built-in coated CMYK profile.";
}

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

CmykProfileTransforms CmykTransformsCache::lookup(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return {};
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return e.bytes.expired(); });
        for (const Entry& e : entries_) {
            // Same control block: the very same shared buffer.
            if (!e.bytes.owner_before(bytes) && !bytes.owner_before(e.bytes)) return e.value;
        }
    }
    CmykProfileTransforms value = build_profile_ ? build_profile_(*bytes) : CmykProfileTransforms{build_(*bytes), {}};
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

namespace {
CmykTransformsCache& profile_cache() {
    static CmykTransformsCache cache(&build_profile_transforms);
    return cache;
}
}  // namespace

CmykTransformsPtr cmyk_transforms_for_profile(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    return profile_cache().get(bytes);
}

CmykProfileTransforms cmyk_profile_transforms(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    return profile_cache().lookup(bytes);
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
