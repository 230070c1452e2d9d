lf_benchmark(compose_bench.cpp DEPS compose)
