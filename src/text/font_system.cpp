#include "text/font_system.h"

#include <cstdlib>

namespace lf::text {

FontSystemLock font_system() {
    static std::once_flag once;
    static std::mutex mutex;
    static FontSystem* system = nullptr;
    std::call_once(once, [] {
        auto* s = new FontSystem{FontLibrary::with_builtin_fonts(), {}};
        if (std::getenv("LUMENFORGE_NO_SYSTEM_FONTS") == nullptr) s->library.load_system_fonts();
        system = s;  // lives until the process ends
    });
    return FontSystemLock(mutex, *system);
}

}  // namespace lf::text
