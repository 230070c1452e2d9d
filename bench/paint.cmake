lf_benchmark(paint_bench.cpp DEPS ops)
