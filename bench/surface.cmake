lf_benchmark(surface_bench.cpp DEPS raster)
