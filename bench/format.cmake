lf_benchmark(format_bench.cpp DEPS format core LIBS zstd::libzstd_shared TBB::tbb)
# Our own b3sum, timed as a process beside Debian's by format_bench.
add_executable(lf_b3sum lf_b3sum.cpp)
target_link_libraries(lf_b3sum PRIVATE lf_format lf_core TBB::tbb)
add_dependencies(format_bench lf_b3sum)
target_compile_definitions(format_bench PRIVATE LF_B3SUM_PROGRAM="$<TARGET_FILE:lf_b3sum>")
