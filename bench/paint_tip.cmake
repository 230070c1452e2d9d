lf_benchmark(paint_tip_bench.cpp DEPS paint)
