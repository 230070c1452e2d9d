#pragma once
// Layer and document ids: 64-bit numbers from one process-wide counter that
// starts at 1 and only grows, so ids are unique across every open document and
// never reused. Duplicated, pasted and imported layers take fresh ids; a loader
// that keeps the ids stored in a file raises the counter past the largest one,
// unless that id lies more than kMaxStoredIdLead above the counter, in which
// case the loader gives the document fresh ids instead (the bundle loader also
// renews them when a stored id repeats or an open document already holds it).

#include <cstdint>

namespace lf::doc {

using LayerId = std::uint64_t;

// How far above the counter a stored id may lie and still be kept.
inline constexpr std::uint64_t kMaxStoredIdLead = 10'000'000;

// A fresh id (atomic fetch-and-add; any thread).
LayerId new_layer_id() noexcept;
// The id the next new_layer_id() would return, as of now.
LayerId peek_next_layer_id() noexcept;
// Makes the counter at least largest + 1 (an atomic maximum: never lowers it).
void raise_layer_ids_past(LayerId largest) noexcept;
// True when `largest` is at most kMaxStoredIdLead above the counter.
bool stored_id_acceptable(LayerId largest) noexcept;

}  // namespace lf::doc
