lf_benchmark(engine_bench.cpp DEPS engine doc raster)
