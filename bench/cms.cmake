pkg_check_modules(LCMS2_BENCH REQUIRED IMPORTED_TARGET lcms2)
lf_benchmark(cms_bench.cpp DEPS cms core LIBS PkgConfig::LCMS2_BENCH TBB::tbb)
