lf_benchmark(format_bench.cpp DEPS format core LIBS zstd::libzstd_shared TBB::tbb)
