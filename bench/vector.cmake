lf_benchmark(vector_bench.cpp DEPS vector)
