lf_benchmark(bundle_bench.cpp DEPS format doc raster core LIBS zstd::libzstd_shared TBB::tbb)
