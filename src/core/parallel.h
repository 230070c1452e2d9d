#pragma once
// Data-parallel helpers over the shared oneTBB worker pool.
//
// Work is cut into fixed chunks decided only by the sizes given, never by the
// number of threads, so every chunk sees the same inputs whatever the pool does;
// a body that writes only its own chunk's outputs gives results independent of
// the thread count. Each body runs isolated: a nested parallel loop inside it
// cannot pick up an unrelated task of the outer loop on the same thread, so
// thread-local state set by the body stays the body's own.

#include <cstddef>
#include <functional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "core/panic.h"

namespace lf::core {

// Calls body(i) for every i in [0, count), in parallel.
template <class Body>
void parallel_for(std::size_t count, Body&& body) {
    if (count == 0) return;
    if (count == 1) {
        body(std::size_t{0});
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, count, 1),
        [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t i = r.begin(); i != r.end(); ++i) {
                tbb::this_task_arena::isolate([&] { body(i); });
            }
        },
        tbb::simple_partitioner());
}

// Splits [0, total) into consecutive chunks of `chunk` items (the last may be
// shorter) and calls body(chunk_index, begin, end) for each, in parallel.
template <class Body>
void parallel_chunks(std::size_t total, std::size_t chunk, Body&& body) {
    if (chunk == 0) panic("chunk size must be non-zero");
    const std::size_t chunks = (total + chunk - 1) / chunk;
    parallel_for(chunks, [&](std::size_t c) {
        const std::size_t begin = c * chunk;
        const std::size_t end = begin + chunk < total ? begin + chunk : total;
        body(c, begin, end);
    });
}

// Runs fn with the pool limited to `threads` workers (1 runs everything on the
// calling thread). Used by tests that check results do not depend on the pool.
void with_thread_count(int threads, const std::function<void()>& fn);

// The number of workers the pool uses by default.
int default_thread_count();

}  // namespace lf::core
