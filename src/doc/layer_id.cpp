#include "doc/layer_id.h"

#include <atomic>
#include <limits>

namespace lf::doc {

namespace {
std::atomic<std::uint64_t> g_next{1};
}

LayerId new_layer_id() noexcept { return g_next.fetch_add(1); }

LayerId peek_next_layer_id() noexcept { return g_next.load(); }

void raise_layer_ids_past(LayerId largest) noexcept {
    const std::uint64_t target = largest == std::numeric_limits<std::uint64_t>::max() ? largest : largest + 1;
    std::uint64_t cur = g_next.load();
    while (cur < target && !g_next.compare_exchange_weak(cur, target)) {
    }
}

bool stored_id_acceptable(LayerId largest) noexcept {
    const std::uint64_t cur = g_next.load();
    return largest <= cur || largest - cur <= kMaxStoredIdLead;
}

}  // namespace lf::doc
