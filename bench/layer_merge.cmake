lf_benchmark(layer_merge_bench.cpp DEPS commands engine doc raster compose)
