lf_benchmark(blend_bench.cpp DEPS color)
