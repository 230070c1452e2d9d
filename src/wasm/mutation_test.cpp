// Corrupted modules: random byte changes of valid modules must either be
// refused by the decoder or run to an ordinary end (result, trap or out of
// fuel) under a small fuel budget, never crash or hang.

#include "wasm/instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

namespace lf::wasm {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> assemble_file(const fs::path& wat) {
    fs::path out = fs::temp_directory_path() / ("lf_mut_" + std::to_string(::getpid()) + ".wasm");
    EXPECT_EQ(std::system(("wat2wasm " + wat.string() + " -o " + out.string()).c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove(out);
    return bytes;
}

TEST(CorruptedModules, AreRefusedOrRunToAnOrdinaryEnd) {
    auto base = assemble_file(fs::path(LF_TEST_DATA) / "plugins" / "metered.wat");
    ASSERT_TRUE(decode_module(base));
    std::mt19937 rng(43);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        auto bytes = base;
        int changes = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < changes; ++k) {
            std::size_t at = 8 + rng() % (bytes.size() - 8);
            switch (rng() % 3) {
                case 0: bytes[at] = static_cast<std::uint8_t>(rng()); break;
                case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                default: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
            }
        }
        auto m = decode_module(bytes);
        if (!m) continue;
        ++decoded;
        auto shared = std::make_shared<const Module>(std::move(*m));
        auto in = instantiate(shared, InstanceLimits{.memory_bytes = 1u << 20}, 100000);
        if (!in) continue;
        for (const auto& e : shared->exports) {
            if (e.kind != ExternKind::Function) continue;
            const auto& t = shared->types[shared->functions[e.index].type];
            std::vector<std::uint64_t> args(t.params.size(), 3);
            auto call = start_call(*in, e.index, args);
            if (!call) continue;
            in->fuel = 100000;
            auto st = resume(*call);
            if (st && *st == CallStatus::Finished) {
                EXPECT_EQ(call->results.size(), t.results.size());
            }
        }
    }
    EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace lf::wasm
