// ICC profile reading and writing beside LittleCMS, and the cost of the
// synthetic coated CMYK profile that is generated on first use.

#include <lcms2.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "cms/builtin.h"
#include "cms/lutfile.h"
#include "cms/profile.h"
#include "cms/coated_cmyk_embedded.h"
#include "cms/synth.h"
#include "core/parallel.h"

namespace {

using namespace lf::cms;

std::vector<std::uint8_t> read_fixture(const std::string& name) {
    std::ifstream f(std::string(LF_TEST_DATA) + "/icc/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Argument 0: a small matrix/TRC profile; 1: a lut16 abstract profile; 2: the coated CMYK profile.
std::vector<std::uint8_t> sample(int which) {
    switch (which) {
        case 0: return read_fixture("Gamma5000K.icc");
        case 1: return read_fixture("CineLogCurve.icc");
        default: return *Profile::builtin(BuiltinProfile::CoatedCmyk)->icc_bytes();
    }
}

void BM_ParseOurs(benchmark::State& state) {
    const auto bytes = sample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto p = Profile::parse(bytes);
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseOurs)->Arg(0)->Arg(1)->Arg(2);

// lcms reads tags lazily: open and read the same tags we decode.
void BM_ParseLcms(benchmark::State& state) {
    const auto bytes = sample(static_cast<int>(state.range(0)));
    const cmsTagSignature tags[] = {cmsSigMediaWhitePointTag, cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                    cmsSigBlueColorantTag, cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag,
                                    cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag,
                                    cmsSigBToA2Tag, cmsSigProfileDescriptionTag, cmsSigCopyrightTag};
    for (auto _ : state) {
        cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
        for (auto t : tags) benchmark::DoNotOptimize(cmsReadTag(h, t));
        cmsCloseProfile(h);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseLcms)->Arg(0)->Arg(1)->Arg(2);

void BM_WriteOurs(benchmark::State& state) {
    const Profile p = *Profile::parse(sample(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto bytes = write_icc_profile(p);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteOurs)->Arg(0)->Arg(1)->Arg(2);

void BM_WriteLcms(benchmark::State& state) {
    const auto bytes = sample(static_cast<int>(state.range(0)));
    cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    std::vector<std::uint8_t> out(bytes.size() * 2 + 4096);
    for (auto _ : state) {
        cmsUInt32Number n = static_cast<cmsUInt32Number>(out.size());
        benchmark::DoNotOptimize(cmsSaveProfileToMem(h, out.data(), &n));
    }
    cmsCloseProfile(h);
}
BENCHMARK(BM_WriteLcms)->Arg(0)->Arg(1)->Arg(2);

void BM_BuiltinSrgb(benchmark::State& state) {
    for (auto _ : state) {
        auto p = rgb_from_primaries("sRGB", {{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}},
                                    {0.3127 / 0.3290, 1.0, (1.0 - 0.3127 - 0.3290) / 0.3290}, srgb_curve());
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_BuiltinSrgb);

// The first request for the coated CMYK profile pays this once per process.
void BM_SynthesizeCoatedCmyk(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        lf::core::with_thread_count(threads > 0 ? threads : lf::core::default_thread_count(), [] {
            auto p = synthesize_cmyk_profile(CmykSynthConfig{});
            benchmark::DoNotOptimize(p);
        });
    }
}
BENCHMARK(BM_SynthesizeCoatedCmyk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the first request for the coated CMYK profile costs now: a parse of
// the bytes compiled in at build time (goal: under 50 ms).
void BM_CoatedCmykFirstUse(benchmark::State& state) {
    for (auto _ : state) {
        auto p = Profile::parse(embedded_coated_cmyk());
        benchmark::DoNotOptimize(p);
    }
    state.counters["bytes"] = static_cast<double>(embedded_coated_cmyk().size());
}
BENCHMARK(BM_CoatedCmykFirstUse)->Unit(benchmark::kMillisecond);

void BM_BuiltinLook(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(builtin_look("tealOrange"));
}
BENCHMARK(BM_BuiltinLook)->Unit(benchmark::kMicrosecond);

}  // namespace
