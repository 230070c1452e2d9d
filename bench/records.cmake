lf_benchmark(records_bench.cpp DEPS records color geom LIBS nlohmann_json::nlohmann_json)
