lf_benchmark(live_stroke_bench.cpp DEPS engine paint doc raster)
