lf_benchmark(codecs_bench.cpp DEPS codecs core LIBS PNG::PNG JPEG::JPEG PkgConfig::STB PkgConfig::TURBOJPEG TBB::tbb)
