lf_benchmark(prefs_bench.cpp DEPS commands engine)
