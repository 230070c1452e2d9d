#include "paint/brush_settings_json.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "core/saturate.h"
#include "records/read.h"
#include "records/value.h"

namespace lf::paint {

namespace {

using Json = nlohmann::json;

// ---- Base64 ---------------------------------------------------------------------------

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Blanks (tab, line feed, form feed, carriage return, space) are skipped;
// "=" only as the filler of the last group, at most two.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text) {
        if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
        clean += c;
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (std::size_t i = 0; i < clean.size(); i += 4) {
        std::uint32_t acc = 0;
        int pads = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = clean[i + k];
            int value = 0;
            if (c == '=') {
                if (i + 4 != clean.size() || k < 2) return std::nullopt;
                ++pads;
            } else {
                value = base64_value(c);
                if (pads > 0 || value < 0) return std::nullopt;
            }
            acc = (acc << 6) | static_cast<std::uint32_t>(value);
        }
        out.push_back(static_cast<std::uint8_t>(acc >> 16));
        if (pads < 2) out.push_back(static_cast<std::uint8_t>(acc >> 8));
        if (pads < 1) out.push_back(static_cast<std::uint8_t>(acc));
    }
    return out;
}

std::string encode_base64(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t acc = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (n > 1) acc |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) acc |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kBase64Alphabet[(acc >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// ---- the grey tile as read -------------------------------------------------------------

// The `data` value, kept as given until the whole record has been read.
struct TileData {
    const Json* value = nullptr;
};

bool lf_json_read(core::Tag<TileData>, const Json& v, TileData& out, records::ReadContext&) {
    out.value = &v;
    return true;
}

struct GrayTileIn {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TileData data;
};
LF_REFLECT(GrayTileIn, width, height, data)

// Base64 text, or else a list of numbers (each clamped to 0..1 and scaled).
std::optional<std::string> tile_samples(const Json& data, std::vector<std::uint16_t>& samples) {
    if (data.is_string()) {
        const auto bytes = decode_base64(data.get_ref<const std::string&>());
        if (!bytes) return "invalid base64 in tile data";
        samples.reserve(bytes->size() / 2);
        for (std::size_t i = 0; i + 1 < bytes->size(); i += 2)
            samples.push_back(static_cast<std::uint16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8)));
        return std::nullopt;
    }
    if (data.is_array() && std::all_of(data.begin(), data.end(), [](const Json& x) { return x.is_number(); })) {
        samples.reserve(data.size());
        for (const Json& x : data) {
            const float f = static_cast<float>(x.get<double>());
            const float c = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
            samples.push_back(saturating_cast<std::uint16_t>(c * 65535.0f + 0.5f));
        }
        return std::nullopt;
    }
    return "data did not match any variant of untagged enum DataIn";
}

}  // namespace

std::string gray_tile_data(const GrayTile& tile) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(tile.samples.size() * 2);
    for (const std::uint16_t s : tile.samples) {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    return encode_base64(bytes);
}

bool lf_json_read(core::Tag<GrayTile>, const Json& v, GrayTile& out, records::ReadContext& ctx) {
    GrayTileIn in;
    if (!records::read_json(v, in, ctx)) return false;
    std::vector<std::uint16_t> samples;
    if (auto error = tile_samples(*in.data.value, samples)) return ctx.fail(records::RecordError::custom(*error));
    if (samples.empty() || samples.size() != static_cast<std::uint64_t>(in.width) * in.height) {
        return ctx.fail(records::RecordError::custom(
            fmt::format("tile data has {} samples, expected {}×{}", samples.size(), in.width, in.height)));
    }
    out = GrayTile{in.width, in.height, std::move(samples)};
    return true;
}

nlohmann::json brush_settings_to_json(const BrushSettings& settings) { return records::to_value(settings); }

std::expected<BrushSettings, records::RecordError> brush_settings_from_value(const nlohmann::json& value) {
    return records::read_value<BrushSettings>(value);
}

}  // namespace lf::paint
