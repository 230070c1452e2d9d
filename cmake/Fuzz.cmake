# libFuzzer for g++ builds (-DLF_FUZZ=ON).
#
# Debian's clang cannot compile this project against libstdc++ 12, so the
# code is built by g++ with -fsanitize-coverage=trace-pc,trace-cmp. g++ calls
# __sanitizer_cov_trace_pc() per basic block; fuzz/coverage_bridge.cpp turns
# those calls into libFuzzer's 8-bit counters. libFuzzer (and its main) comes
# from Debian's libclang-rt-14-dev, whose own __sanitizer_cov_trace_pc is
# renamed in a copy of the archive so that the bridge's is the one linked.

set(LF_FUZZ_COVERAGE_FLAGS -fsanitize-coverage=trace-pc,trace-cmp)

file(GLOB LF_LIBFUZZER_CANDIDATES
     /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a)
list(SORT LF_LIBFUZZER_CANDIDATES)
list(REVERSE LF_LIBFUZZER_CANDIDATES)
list(GET LF_LIBFUZZER_CANDIDATES 0 LF_LIBFUZZER_ORIGINAL)
if(NOT LF_LIBFUZZER_ORIGINAL)
  message(FATAL_ERROR "LF_FUZZ needs libFuzzer: apt-get install libclang-rt-14-dev")
endif()
find_program(LF_OBJCOPY objcopy REQUIRED)
set(LF_LIBFUZZER ${CMAKE_BINARY_DIR}/libFuzzer-gcc.a)
add_custom_command(OUTPUT ${LF_LIBFUZZER}
  COMMAND ${LF_OBJCOPY} --redefine-sym __sanitizer_cov_trace_pc=__libfuzzer_unused_trace_pc
          ${LF_LIBFUZZER_ORIGINAL} ${LF_LIBFUZZER}
  DEPENDS ${LF_LIBFUZZER_ORIGINAL}
  COMMENT "libFuzzer without its trace-pc callback"
  VERBATIM)
add_custom_target(lf_libfuzzer DEPENDS ${LF_LIBFUZZER})

# Compiled without coverage: it is the coverage callback.
add_library(lf_fuzz_coverage STATIC ${CMAKE_SOURCE_DIR}/fuzz/coverage_bridge.cpp)
