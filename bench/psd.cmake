lf_benchmark(psd_bench.cpp DEPS psd LIBS ZLIB::ZLIB)
