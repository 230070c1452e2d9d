lf_benchmark(manifest_bench.cpp DEPS format records doc color geom LIBS nlohmann_json::nlohmann_json)
