// The brush records' JSON form: random brushes written and read back, the
// array form in the stored key order, the stored enumeration names and the
// Base64 tile data.

#include "paint/brush_settings_json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "records/read.h"
#include "records/write.h"

namespace lf::paint {
namespace {

using Json = nlohmann::json;

template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};

// Fills every field of a brush record with random values (finite floats,
// valid tiles), through the records' field lists so no field is missed.
class RandomBrush {
public:
    explicit RandomBrush(std::uint64_t seed) : rng_(seed) {}

    template <class T>
    void fill(T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            v = coin();
        } else if constexpr (std::is_same_v<T, float>) {
            v = f32();
        } else if constexpr (std::is_integral_v<T>) {
            v = static_cast<T>(rng_());
        } else if constexpr (core::NamedEnum<T>) {
            v = static_cast<T>(rng_() % core::enum_count<T>());
        } else if constexpr (is_std_array<T>::value) {
            for (auto& e : v) fill(e);
        } else if constexpr (std::is_same_v<T, TipShape>) {
            if (coin()) v = RoundTip{};
            else v = SampledTip{tile()};
        } else if constexpr (std::is_same_v<T, Pattern>) {
            if (coin()) {
                ProceduralPattern p;
                fill(p);
                v = p;
            } else {
                v = TilePattern{tile()};
            }
        } else {
            core::for_each_field(v, [&](std::string_view, auto& member) { fill(member); });
        }
    }

private:
    std::mt19937_64 rng_;

    bool coin() { return (rng_() & 1) != 0; }
    float f32() {
        if (coin()) return static_cast<float>(static_cast<int>(rng_() % 2001) - 1000) / 16.0f;
        float f;
        do f = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
        while (!std::isfinite(f));
        return f;
    }
    GrayTile tile() {
        GrayTile t{static_cast<std::uint32_t>(1 + rng_() % 5), static_cast<std::uint32_t>(1 + rng_() % 3), {}};
        for (std::uint32_t i = 0; i < t.width * t.height; ++i) t.samples.push_back(static_cast<std::uint16_t>(rng_()));
        return t;
    }
};

TEST(BrushSettingsJson, RandomBrushesReadBackEqualFromValueAndText) {
    RandomBrush gen(20261217);
    for (int i = 0; i < 300; ++i) {
        BrushSettings b;
        gen.fill(b);
        const Json value = brush_settings_to_json(b);
        const auto back = brush_settings_from_value(value);
        ASSERT_TRUE(back) << back.error().message() << "\n" << value.dump();
        ASSERT_EQ(*back, b) << value.dump();

        const std::string text = records::write_text(b);
        const auto from_text = records::read_text<BrushSettings>(text);
        ASSERT_TRUE(from_text) << from_text.error().message() << "\n" << text;
        ASSERT_EQ(*from_text, b) << text;
        // nlohmann's parse of the text as a peer of the records parser.
        const auto peer = brush_settings_from_value(Json::parse(text));
        ASSERT_TRUE(peer) << peer.error().message();
        ASSERT_EQ(*peer, b) << text;
    }
}

TEST(BrushSettingsJson, ArrayFormTakesTheStoredKeyOrder) {
    using Keys = std::vector<std::string>;
    const Keys dynamic = {"jitter", "control", "fadeSteps", "minimum"};
    const std::vector<std::pair<std::string, Keys>> groups = {
        {"shapeDynamics",
         {"enabled", "size", "tiltScale", "angle", "roundness", "flipXJitter", "flipYJitter", "brushProjection"}},
        {"scattering", {"enabled", "scatter", "bothAxes", "count", "countJitter"}},
        {"texture",
         {"enabled", "pattern", "invert", "scale", "brightness", "contrast", "eachTip", "mode", "depth", "depthJitter"}},
        {"dualBrush",
         {"enabled", "mode", "tip", "size", "hardness", "roundness", "angle", "spacing", "scatter", "bothAxes", "count",
          "flip"}},
        {"colorDynamics",
         {"enabled", "perTip", "fgBg", "hueJitter", "saturationJitter", "brightnessJitter", "purity"}},
        {"transfer", {"enabled", "opacity", "flow", "wetness", "mix"}},
        {"pose",
         {"enabled", "tiltX", "tiltY", "rotation", "pressure", "overrideTilt", "overrideRotation", "overridePressure"}},
        {"smoothing", {"amount", "pulledString", "catchUp", "catchUpOnEnd", "adjustForZoom"}},
        {"locks",
         {"shapeDynamics", "scattering", "texture", "dualBrush", "colorDynamics", "transfer", "pose", "noise",
          "wetEdges", "buildUp", "smoothing", "protectTexture"}},
        {"mixer", {"wet", "load", "mix", "flow", "sampleAllLayers"}},
    };
    const Keys brush = {"size", "hardness", "spacing", "spacingEnabled", "opacity", "flow", "pressureSize",
                        "pressureOpacity", "color", "background", "erase", "mode", "tip", "angle", "roundness",
                        "flipX", "flipY", "aliased", "shapeDynamics", "scattering", "texture", "dualBrush",
                        "colorDynamics", "transfer", "pose", "noise", "wetEdges", "buildUp", "buildUpRate",
                        "smoothing", "protectTexture", "locks", "mixer", "seed"};
    const auto as_array = [](const Json& object, const Keys& keys) {
        EXPECT_EQ(object.size(), keys.size()) << object.dump();
        Json a = Json::array();
        for (const auto& k : keys) a.push_back(object.at(k));
        return a;
    };

    // Random values tell swapped fields of one type apart.
    RandomBrush gen(7);
    for (int i = 0; i < 20; ++i) {
        BrushSettings b;
        gen.fill(b);
        Json v = brush_settings_to_json(b);
        for (const auto& [group, keys] : groups) {
            for (auto& [key, member] : v[group].items())
                if (member.is_object() && member.contains("fadeSteps")) member = as_array(member, dynamic);
            v[group] = as_array(v[group], keys);
        }
        const auto back = brush_settings_from_value(as_array(v, brush));
        ASSERT_TRUE(back) << back.error().message();
        ASSERT_EQ(*back, b);
    }

    // Shorter arrays leave the rest at the defaults.
    const auto short_groups =
        brush_settings_from_value(Json::parse(R"({"shapeDynamics": [true, {}, 2], "transfer": [true, {}, [0.5]]})"));
    ASSERT_TRUE(short_groups) << short_groups.error().message();
    ShapeDynamics shape;
    shape.enabled = true;
    shape.tilt_scale = 2;
    Transfer transfer;
    transfer.enabled = true;
    transfer.flow.jitter = 0.5f;
    EXPECT_EQ(short_groups->shape_dynamics, shape);
    EXPECT_EQ(short_groups->transfer, transfer);
}

TEST(BrushSettingsJson, StoredNamesOfTheBrushEnumerations) {
    // The paint library's own name functions are the other table of these names.
    const auto check = [](auto e, std::string_view name) { EXPECT_EQ(records::write_text(e), fmt::format("\"{}\"", name)); };
    for (std::size_t i = 0; i < core::enum_count<BrushControl>(); ++i)
        check(static_cast<BrushControl>(i), brush_control_name(static_cast<BrushControl>(i)));
    for (std::size_t i = 0; i < core::enum_count<BrushTextureMode>(); ++i)
        check(static_cast<BrushTextureMode>(i), texture_mode_name(static_cast<BrushTextureMode>(i)));
    for (std::size_t i = 0; i < core::enum_count<PaperTexture>(); ++i)
        check(static_cast<PaperTexture>(i), paper_texture_name(static_cast<PaperTexture>(i)));
}

TEST(BrushSettingsJson, TileDataIsBase64OfLittleEndianSamples) {
    // RFC 4648 vectors: "fo" is one sample, "foobar" three.
    EXPECT_EQ(gray_tile_data(GrayTile{1, 1, {0x6f66}}), "Zm8=");
    EXPECT_EQ(gray_tile_data(GrayTile{3, 1, {0x6f66, 0x626f, 0x7261}}), "Zm9vYmFy");
    EXPECT_EQ(gray_tile_data(GrayTile{}), "");
    BrushSettings b;
    b.tip = SampledTip{GrayTile{1, 1, {0x6f66}}};
    EXPECT_EQ(brush_settings_to_json(b)["tip"], Json::parse(R"({"sampled": {"width": 1, "height": 1, "data": "Zm8="}})"));
}

}  // namespace
}  // namespace lf::paint
