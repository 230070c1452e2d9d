lf_benchmark(paint_bench.cpp DEPS algo)
