lf_benchmark(paint_bench.cpp DEPS paint raster core)
