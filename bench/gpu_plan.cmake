lf_benchmark(gpu_plan_bench.cpp DEPS gpu compose doc)
