pkg_check_modules(LCMS2_PROFILE_BENCH REQUIRED IMPORTED_TARGET lcms2)
lf_benchmark(cms_profile_bench.cpp DEPS cms core LIBS PkgConfig::LCMS2_PROFILE_BENCH TBB::tbb)
target_compile_definitions(cms_profile_bench PRIVATE LF_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
