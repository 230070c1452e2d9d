#pragma once
// The process-wide text state: the font library and the shaping scratch space,
// behind one lock. Every layout, font listing, matching or kerning holds the
// lock for the whole operation.

#include <mutex>

#include "text/font_library.h"
#include "text/optical_kern.h"

namespace lf::text {

struct FontSystem {
    FontLibrary library;
    OpticalKernCache optical_kern;
};

// Exclusive access to the process's FontSystem; the first call builds it
// (built-in fonts, then the system's fonts unless LUMENFORGE_NO_SYSTEM_FONTS
// is set, to any value).
class FontSystemLock {
public:
    FontSystemLock(std::mutex& m, FontSystem& s) : lock_(m), system_(&s) {}
    FontSystem& operator*() const { return *system_; }
    FontSystem* operator->() const { return system_; }

private:
    std::unique_lock<std::mutex> lock_;
    FontSystem* system_;
};

FontSystemLock font_system();

}  // namespace lf::text
