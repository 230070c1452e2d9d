lf_benchmark(cmyk_bench.cpp DEPS compose)
