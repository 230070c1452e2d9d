lf_benchmark(effects_bench.cpp DEPS compose doc LIBS TBB::tbb)
