// Build step: synthesises the built-in coated CMYK profile and writes its ICC
// bytes as a C++ source file that the cms library compiles in.
//
//   lf_coated_cmyk_generate <output.cpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cms/coated_cmyk_embedded.h"
#include "cms/synth.h"

namespace lf::cms {

// This program is the one place the embedded bytes do not exist yet.
std::span<const std::uint8_t> embedded_coated_cmyk() { return {}; }

}  // namespace lf::cms

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    const lf::cms::Profile profile = lf::cms::synthesize_cmyk_profile(lf::cms::CmykSynthConfig{});
    const auto bytes = profile.icc_bytes();
    if (!bytes || bytes->empty()) {
        std::fprintf(stderr, "the synthesised profile has no ICC bytes\n");
        return 1;
    }
    std::string text;
    text.reserve(bytes->size() * 4 + 512);
    text += "// Generated at build time by lf_coated_cmyk_generate; do not edit.\n";
    text += "#include \"cms/coated_cmyk_embedded.h\"\n\nnamespace lf::cms {\nnamespace {\n";
    text += "alignas(16) constexpr std::uint8_t kCoatedCmyk[" + std::to_string(bytes->size()) + "] = {\n";
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        text += std::to_string((*bytes)[i]);
        text += (i + 1) % 32 == 0 ? ",\n" : ",";
    }
    text += "\n};\n}  // namespace\n\nstd::span<const std::uint8_t> embedded_coated_cmyk() { return kCoatedCmyk; }\n\n";
    text += "}  // namespace lf::cms\n";
    // Written beside the target and renamed, so an interrupted build never
    // leaves a half-written source behind.
    const std::filesystem::path out = argv[1];
    const std::filesystem::path tmp = out.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "cannot rename %s: %s\n", tmp.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
