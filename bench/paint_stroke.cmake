lf_benchmark(paint_stroke_bench.cpp DEPS paint raster core)
