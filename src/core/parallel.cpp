#include "core/parallel.h"

#include <tbb/global_control.h>
#include <tbb/info.h>

namespace lf::core {

void with_thread_count(int threads, const std::function<void()>& fn) {
    if (threads < 1) threads = 1;
    tbb::task_arena arena(threads);
    arena.execute([&] { fn(); });
}

int default_thread_count() { return tbb::info::default_concurrency(); }

}  // namespace lf::core
