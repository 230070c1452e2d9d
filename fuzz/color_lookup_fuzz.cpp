// Colour lookup files from outside: .cube, .3dl and .look texts and ICC
// device links or abstract profiles sampled as lookups.

#include <cstdint>
#include <span>

#include <tbb/global_control.h>

#include "cms/lutfile.h"

namespace {
// One worker: a fuzzing process takes one core of the machine, and every run
// is the same whatever the machine.
const tbb::global_control g_one_thread(tbb::global_control::max_allowed_parallelism, 1);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const char* name : {"in.cube", "in.3dl", "in.look", "in.icc"}) (void)lf::cms::load_color_lookup(name, bytes);
    (void)lf::cms::icc_color_lookup(bytes, 9);
    return 0;
}
