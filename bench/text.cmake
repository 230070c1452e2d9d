lf_benchmark(text_bench.cpp DEPS text)
