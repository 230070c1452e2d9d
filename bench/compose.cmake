lf_benchmark(compose_bench.cpp DEPS compose)
# libvips is the peer figure of the layer-stack benchmark; it is linked into
# this benchmark only, and only when installed (package libvips-dev).
pkg_check_modules(VIPS IMPORTED_TARGET vips)
if(VIPS_FOUND)
  target_link_libraries(compose_bench PRIVATE PkgConfig::VIPS)
  target_compile_definitions(compose_bench PRIVATE LF_HAVE_VIPS=1)
endif()
