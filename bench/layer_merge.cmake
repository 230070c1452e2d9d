lf_benchmark(layer_merge_bench.cpp DEPS engine doc raster compose)
