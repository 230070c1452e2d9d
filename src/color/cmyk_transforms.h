#pragma once
// ICC transforms behind the CMYK conversions (cmyk_to_srgb, srgb_to_cmyk in
// color/convert.h).
//
// The conversions try, in order: the transforms installed in the calling
// thread's slot (a document's own CMYK profile), the process-wide default
// transforms between the built-in coated CMYK and sRGB profiles, and finally
// the closed-form formulas. Code that converts CMYK on pool workers installs the
// document's transforms inside every job it hands out, because a thread's slot
// is not visible on other threads:
//
//   const auto t = cmyk_transforms_for_profile(doc.icc_bytes);
//   core::parallel_chunks(n, chunk, [&](std::size_t, std::size_t b, std::size_t e) {
//       with_thread_cmyk_transform(t, [&] { convert(b, e); });
//   });

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace lf::color {

// One pixel through a colour transform: the fast single-pixel evaluation.
// Implementations are immutable and may be shared between threads.
class PixelTransform {
public:
    virtual ~PixelTransform() = default;
    // Reads in.size() input channels and writes out.size() output channels.
    virtual void eval_pixel(std::span<const float> in, std::span<float> out) const = 0;
};
using PixelTransformPtr = std::shared_ptr<const PixelTransform>;

// The two transforms of one CMYK profile, built once and shared between threads.
// Both are ICC colour transforms (relative colorimetric, black-point
// compensation, exact evaluation) evaluated one pixel at a time.
struct CmykTransforms {
    PixelTransformPtr to_srgb;    // the CMYK profile to built-in sRGB: 4 in, 3 out
    PixelTransformPtr from_srgb;  // built-in sRGB to the CMYK profile: 3 in, 4 out
    std::uint64_t fingerprint = 0;  // the CMYK profile's fingerprint
};
using CmykTransformsPtr = std::shared_ptr<const CmykTransforms>;

// What became of a document's CMYK profile: its own transforms, or nothing
// (the default transforms of the built-in coated CMYK profile serve the
// document) with the reason when the profile could not be used. `failure` is
// empty when there is nothing to report: no profile, or the profile is the
// built-in coated CMYK profile itself.
struct CmykProfileTransforms {
    CmykTransformsPtr transforms;
    std::string failure;  // e.g. "invalid ICC profile: bad lut dimensions"
};

// The one user-visible note an importer adds when a document's CMYK profile
// could not be used: names the failure and the fallback.
std::string cmyk_fallback_note(std::string_view failure);

// Replaces the calling thread's slot with `value`, releasing what it held.
// Calling this while a conversion on the same thread is evaluating through the
// slot is a programming error and panics.
void set_thread_cmyk_transform(CmykTransformsPtr value);

// What the calling thread's slot holds now (null when empty).
CmykTransformsPtr thread_cmyk_transform();

namespace detail {
bool thread_cmyk_slot_empty();
// Puts `value` in the slot under an exclusive borrow; returns the previous content.
CmykTransformsPtr exchange_thread_cmyk_transform(CmykTransformsPtr value);

class ThreadCmykRestore {
public:
    explicit ThreadCmykRestore(CmykTransformsPtr previous) : previous_(std::move(previous)) {}
    ThreadCmykRestore(const ThreadCmykRestore&) = delete;
    ThreadCmykRestore& operator=(const ThreadCmykRestore&) = delete;
    ~ThreadCmykRestore() { set_thread_cmyk_transform(std::move(previous_)); }

private:
    CmykTransformsPtr previous_;
};
}  // namespace detail

// Runs `job` on the calling thread with the slot holding `value` (or nothing),
// then puts the previous content back, also when the job throws or installs
// something else itself. With nothing to install and nothing installed the slot
// is not touched at all. Returns the job's result.
template <class F>
std::invoke_result_t<F&&> with_thread_cmyk_transform(CmykTransformsPtr value, F&& job) {
    if (!value && detail::thread_cmyk_slot_empty()) return std::forward<F>(job)();
    detail::ThreadCmykRestore restore(detail::exchange_thread_cmyk_transform(std::move(value)));
    return std::forward<F>(job)();
}

// Builds the transforms of one ICC profile, or null when the bytes do not
// parse, are not a CMYK profile, are the built-in coated CMYK profile (the
// defaults serve it) or a transform cannot be built.
using CmykTransformsBuilder = CmykTransformsPtr (*)(std::span<const std::uint8_t> icc);
// The same, also telling why it gives nothing.
using CmykProfileBuilder = CmykProfileTransforms (*)(std::span<const std::uint8_t> icc);

// Transforms per profile buffer, keyed by the buffer's identity (not its
// content). An entry lives as long as its buffer; failures are remembered too.
// Building happens outside the lock, so two threads that miss together both
// build, and lookups return the first entry.
class CmykTransformsCache {
public:
    explicit CmykTransformsCache(CmykTransformsBuilder build) : build_(build) {}
    explicit CmykTransformsCache(CmykProfileBuilder build) : build_profile_(build) {}
    CmykTransformsPtr get(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes) {
        return lookup(bytes).transforms;
    }
    // The transforms with the failure of the build, if any (remembered too).
    CmykProfileTransforms lookup(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes);
    // Entries whose buffer is still alive.
    std::size_t live_entries();

private:
    struct Entry {
        std::weak_ptr<const std::vector<std::uint8_t>> bytes;
        CmykProfileTransforms value;
    };
    CmykTransformsBuilder build_ = nullptr;
    CmykProfileBuilder build_profile_ = nullptr;
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// The shared transforms for a document's embedded ICC profile (null when the
// document has none or they cannot be had), built once per profile buffer
// through a process-wide cache.
CmykTransformsPtr cmyk_transforms_for_profile(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
// The same look-up with the reason when the profile could not be used (parse
// or transform-building failure, or not a CMYK profile): importers turn it into
// one note with cmyk_fallback_note. Failures are remembered, not retried.
CmykProfileTransforms cmyk_profile_transforms(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

// The process-wide default transforms (null when they cannot be built), built
// on first use and kept for the life of the process.
const PixelTransformPtr& default_cmyk_to_srgb_transform();
const PixelTransformPtr& default_srgb_to_cmyk_transform();

}  // namespace lf::color
