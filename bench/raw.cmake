pkg_check_modules(LIBRAW_BENCH REQUIRED IMPORTED_TARGET libraw_r)
lf_benchmark(raw_bench.cpp DEPS raw codecs core LIBS PkgConfig::LIBRAW_BENCH TBB::tbb)
