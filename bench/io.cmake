pkg_check_modules(VIPS IMPORTED_TARGET vips)
if(VIPS_FOUND)
  lf_benchmark(io_bench.cpp DEPS io codecs doc core LIBS PkgConfig::VIPS TBB::tbb)
endif()
