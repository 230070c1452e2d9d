// Colour lookup files from outside: .cube, .3dl and .look texts and ICC
// device links or abstract profiles sampled as lookups.

#include <cstdint>
#include <span>

#include "cms/lutfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const char* name : {"in.cube", "in.3dl", "in.look", "in.icc"}) (void)lf::cms::load_color_lookup(name, bytes);
    (void)lf::cms::icc_color_lookup(bytes, 9);
    return 0;
}
