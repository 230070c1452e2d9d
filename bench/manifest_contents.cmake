lf_benchmark(manifest_contents_bench.cpp DEPS format doc records geom color raster core LIBS nlohmann_json::nlohmann_json)
