lf_benchmark(plugins_bench.cpp DEPS plugins wasm raster color geom core)
target_compile_definitions(plugins_bench PRIVATE LF_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
