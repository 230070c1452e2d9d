lf_benchmark(engine_bench.cpp DEPS commands engine doc raster)
