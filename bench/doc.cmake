lf_benchmark(doc_bench.cpp DEPS doc)
