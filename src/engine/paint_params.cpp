#include "engine/paint_params.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

#include <fmt/format.h>

#include "core/reflect.h"
#include "core/saturate.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/layer_param.h"
#include "engine/params.h"

namespace lf::engine {

// ---- availability ------------------------------------------------------------------

std::expected<void, std::string> needs_paintable_layer(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d) return std::unexpected(std::string("no document open"));
    if (const auto* a = std::get_if<AlphaTarget>(&d->channel_view.target); a && a->index < d->doc().channels.size()) {
        return {};
    }
    if (d->doc().quick_mask && std::holds_alternative<CompositeTarget>(d->channel_view.target)) return {};
    const doc::Layer* layer = d->active();
    if (!layer) return std::unexpected(std::string("no active layer"));
    if (layer->is_raster() || layer->mask) return {};
    return std::unexpected(fmt::format("active layer is a {} layer without a mask", doc::content_kind_word(layer->content)));
}

// ---- stroke points -------------------------------------------------------------------

namespace {

std::optional<paint::StrokePoint> point_from_array(const Json& a) {
    if (a.size() < 2 || !a[0].is_number() || !a[1].is_number()) return std::nullopt;
    paint::StrokePoint p;
    p.x = a[0].get<double>();
    p.y = a[1].get<double>();
    const auto f32_at = [&](std::size_t i, float fallback) {
        return i < a.size() && a[i].is_number() ? static_cast<float>(a[i].get<double>()) : fallback;
    };
    p.pressure = f32_at(2, 1);
    p.tilt_x = f32_at(3, 0);
    p.tilt_y = f32_at(4, 0);
    p.rotation = f32_at(5, 0);
    p.time = a.size() > 6 && a[6].is_number() ? a[6].get<double>() : 0.0;
    p.wheel = f32_at(7, 1);
    return p;
}

std::optional<paint::StrokePoint> point_from_object(const Json& o) {
    paint::StrokePoint p;
    bool ok = true;
    const auto f64 = [&](const char* key, double& out) {
        const auto it = o.find(key);
        if (it == o.end()) return;
        if (!it->is_number()) ok = false;
        else out = it->get<double>();
    };
    const auto f32 = [&](const char* key, float& out) {
        double v = out;
        f64(key, v);
        out = static_cast<float>(v);
    };
    f64("x", p.x);
    f64("y", p.y);
    f64("time", p.time);
    f32("pressure", p.pressure);
    f32("tiltX", p.tilt_x);
    f32("tiltY", p.tilt_y);
    f32("rotation", p.rotation);
    f32("wheel", p.wheel);
    if (!ok) return std::nullopt;
    return p;
}

}  // namespace

std::expected<std::vector<paint::StrokePoint>, CommandError> parse_stroke_points(const Json& params,
                                                                                 std::string_view cmd) {
    const Json& list = json_member(params, "points");
    if (!list.is_array()) return std::unexpected(CommandError::invalid_params(std::string(cmd), "missing `points`"));
    std::vector<paint::StrokePoint> points;
    points.reserve(list.size());
    for (const Json& item : list) {
        std::optional<paint::StrokePoint> p;
        if (item.is_array()) p = point_from_array(item);
        else if (item.is_object()) p = point_from_object(item);
        if (p) points.push_back(*p);
    }
    if (points.empty()) return std::unexpected(CommandError::invalid_params(std::string(cmd), "`points` is empty"));
    for (const auto& p : points) {
        // Written so that NaN fails too.
        if (!(std::abs(p.x) <= kMaxStrokeCoordinate) || !(std::abs(p.y) <= kMaxStrokeCoordinate)) {
            return std::unexpected(CommandError::invalid_params(
                std::string(cmd), fmt::format("point coordinates must be finite and within ±{}",
                                              static_cast<std::int64_t>(kMaxStrokeCoordinate))));
        }
    }
    return points;
}

// ---- colours, seed, presets ----------------------------------------------------------------

std::array<float, 4> parse_brush_color(const Json& value, const std::array<float, 4>& fallback) {
    if (value.is_string()) {
        std::string_view text = value.get_ref<const std::string&>();
        while (!text.empty() && text.front() == '#') text.remove_prefix(1);
        if (text.size() != 6 && text.size() != 8) return fallback;
        const auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const auto pair = [&](std::size_t i) -> int {
            const int hi = digit(text[i]), lo = digit(text[i + 1]);
            return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
        };
        std::array<float, 4> out{0, 0, 0, 1};
        for (std::size_t g = 0; g < 3; ++g) {
            const int v = pair(2 * g);
            if (v < 0) return fallback;
            out[g] = static_cast<float>(v) / 255.0f;
        }
        if (text.size() == 8) {
            if (const int a = pair(6); a >= 0) out[3] = static_cast<float>(a) / 255.0f;
        }
        return out;
    }
    if (value.is_array() && value.size() >= 3) {
        std::array<float, 4> out{0, 0, 0, 1};
        const std::size_t n = std::min<std::size_t>(value.size(), 4);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = value[i].is_number() ? static_cast<float>(value[i].get<double>()) : 0.0f;
        }
        return out;
    }
    return fallback;
}

std::uint64_t stroke_seed_from_points(const Json& params) {
    std::string text;
    if (params.is_object()) {
        if (const auto it = params.find("points"); it != params.end()) text = it->dump();
    }
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    std::uint64_t z = h + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

const BrushPreset* find_brush_preset(const std::vector<BrushPreset>& presets, std::string_view name) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& p : presets) {
        if (p.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = fold(p.name[i]) == fold(name[i]);
        if (same) return &p;
    }
    return nullptr;
}

BrushSettings apply_brush_preset(BrushSettings preset, const BrushSettings& current) {
    if (current.protect_texture && current.texture.enabled && preset.texture.enabled) {
        preset.texture.pattern = current.texture.pattern;
        preset.texture.scale = current.texture.scale;
        preset.protect_texture = true;
    }
    BrushSettings out = std::move(preset);
    out.smoothing = current.smoothing;
    const auto& lk = current.locks;
    if (lk.shape_dynamics) out.shape_dynamics = current.shape_dynamics;
    if (lk.scattering) out.scattering = current.scattering;
    if (lk.texture) out.texture = current.texture;
    if (lk.dual_brush) out.dual_brush = current.dual_brush;
    if (lk.color_dynamics) out.color_dynamics = current.color_dynamics;
    if (lk.transfer) out.transfer = current.transfer;
    if (lk.pose) out.pose = current.pose;
    if (lk.noise) out.noise = current.noise;
    if (lk.wet_edges) out.wet_edges = current.wet_edges;
    if (lk.build_up) {
        out.build_up = current.build_up;
        out.build_up_rate = current.build_up_rate;
    }
    if (lk.protect_texture) out.protect_texture = current.protect_texture;
    out.locks = current.locks;
    return out;
}

void merge_json(Json& target, const Json& patch) {
    if (!target.is_object() || !patch.is_object()) {
        target = patch;
        return;
    }
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const auto t = target.find(it.key());
        if (t != target.end() && t->is_object() && it->is_object()) merge_json(*t, *it);
        else target[it.key()] = *it;
    }
}

// ---- reading brush settings from a JSON value -------------------------------------------
//
// Records read from an object take their keys in the object's (sorted) order
// and ignore unknown keys; from an array, by position; every missing field
// keeps its default. The first error ends the read.

namespace {

using Read = std::expected<void, std::string>;
using FieldReader = std::function<Read(const Json&)>;

struct Field {
    std::string_view key;
    FieldReader read;
};

std::string float_text(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// How an unexpected value is described in the reading errors.
std::string found(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
        case Json::value_t::number_float: return fmt::format("floating point `{}`", float_text(v.get<double>()));
        case Json::value_t::string: return "string " + quoted(v.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

Read fail(std::string text) { return std::unexpected(std::move(text)); }
Read invalid_type(const std::string& what, std::string_view expected) {
    return fail(fmt::format("invalid type: {}, expected {}", what, expected));
}
Read invalid_type(const Json& v, std::string_view expected) { return invalid_type(found(v), expected); }
Read invalid_length(std::size_t n, std::string_view expected) {
    return fail(fmt::format("invalid length {}, expected {}", n, expected));
}

Read read_record(const Json& v, std::string_view name, std::span<const Field> fields,
                 std::span<const Field> aliases = {}) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            for (const auto& list : {fields, aliases}) {
                for (const Field& f : list) {
                    if (f.key != it.key()) continue;
                    if (auto r = f.read(*it); !r) return r;
                    break;
                }
            }
        }
        return {};
    }
    if (v.is_array()) {
        std::size_t i = 0;
        for (const Field& f : fields) {
            if (i >= v.size()) break;
            if (auto r = f.read(v[i]); !r) return r;
            ++i;
        }
        if (v.size() > fields.size()) return invalid_length(v.size(), "fewer elements in array");
        return {};
    }
    return invalid_type(v, fmt::format("struct {}", name));
}

Read read_record(const Json& v, std::string_view name, std::initializer_list<Field> fields) {
    return read_record(v, name, std::span<const Field>(fields.begin(), fields.size()));
}

FieldReader f32_into(float& out) {
    return [&out](const Json& v) -> Read {
        if (!v.is_number()) return invalid_type(v, "f32");
        out = static_cast<float>(v.get<double>());
        return {};
    };
}

FieldReader bool_into(bool& out) {
    return [&out](const Json& v) -> Read {
        if (!v.is_boolean()) return invalid_type(v, "a boolean");
        out = v.get<bool>();
        return {};
    };
}

Read read_unsigned(const Json& v, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
    // A value built in code may hold a non-negative integer as signed.
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
        const auto n = v.get<std::uint64_t>();
        if (n > max) return fail(fmt::format("invalid value: {}, expected {}", found(v), expected));
        out = n;
        return {};
    }
    if (v.is_number_integer()) return fail(fmt::format("invalid value: {}, expected {}", found(v), expected));
    return invalid_type(v, expected);
}

FieldReader u32_into(std::uint32_t& out) {
    return [&out](const Json& v) -> Read {
        std::uint64_t n = 0;
        if (auto r = read_unsigned(v, std::numeric_limits<std::uint32_t>::max(), "u32", n); !r) return r;
        out = static_cast<std::uint32_t>(n);
        return {};
    };
}

FieldReader u64_into(std::uint64_t& out) {
    return [&out](const Json& v) -> Read {
        return read_unsigned(v, std::numeric_limits<std::uint64_t>::max(), "u64", out);
    };
}

FieldReader color_into(std::array<float, 4>& out) {
    return [&out](const Json& v) -> Read {
        if (!v.is_array()) return invalid_type(v, "an array of length 4");
        std::array<float, 4> c{};
        for (std::size_t i = 0; i < std::min<std::size_t>(v.size(), 4); ++i) {
            if (auto r = f32_into(c[i])(v[i]); !r) return r;
        }
        if (v.size() < 4) return invalid_length(v.size(), "an array of length 4");
        if (v.size() > 4) return invalid_length(v.size(), "fewer elements in array");
        out = c;
        return {};
    };
}

// ---- enumerations: "name", or {"name": content} -------------------------------------------

struct Variant {
    std::string name;
    const Json* content = nullptr;  // none for the bare string form
};

std::expected<Variant, std::string> read_variant(const Json& v) {
    if (v.is_string()) return Variant{v.get<std::string>(), nullptr};
    if (v.is_object()) {
        if (v.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
        return Variant{v.begin().key(), &*v.begin()};
    }
    return std::unexpected(fmt::format("invalid type: {}, expected string or map", found(v)));
}

template <class Names>
Read unknown_variant(const std::string& name, const Names& names) {
    std::string list;
    if (std::size(names) == 1) {
        list = fmt::format("`{}`", *std::begin(names));
    } else if (std::size(names) == 2) {
        list = fmt::format("`{}` or `{}`", *std::begin(names), *std::next(std::begin(names)));
    } else {
        list = "one of ";
        bool first = true;
        for (const auto& n : names) {
            if (!first) list += ", ";
            first = false;
            list += fmt::format("`{}`", n);
        }
    }
    return fail(fmt::format("unknown variant `{}`, expected {}", name, list));
}

// A value without content: "name" or {"name": null}.
Read unit_content(const Variant& variant) {
    if (variant.content && !variant.content->is_null()) return invalid_type(*variant.content, "unit");
    return {};
}

// A unit-only enumeration whose stored names are `names` (index = value).
template <class E, std::size_t N>
FieldReader unit_enum_into(E& out, const std::array<std::string_view, N>& names) {
    return [&out, &names](const Json& v) -> Read {
        auto variant = read_variant(v);
        if (!variant) return fail(variant.error());
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] != variant->name) continue;
            if (auto r = unit_content(*variant); !r) return r;
            out = static_cast<E>(i);
            return {};
        }
        return unknown_variant(variant->name, names);
    };
}

template <class E, std::size_t N, class NameFn>
std::array<std::string_view, N> enum_names(NameFn name_of) {
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = name_of(static_cast<E>(i));
    return out;
}

const auto& control_names() {
    static const auto names = enum_names<paint::BrushControl, 8>(paint::brush_control_name);
    return names;
}
const auto& texture_mode_names() {
    static const auto names = enum_names<paint::BrushTextureMode, 10>(paint::texture_mode_name);
    return names;
}
const auto& paper_names() {
    static const auto names = enum_names<paint::PaperTexture, 4>(paint::paper_texture_name);
    return names;
}
const auto& blend_mode_names() {
    static const auto names = enum_names<color::BlendMode, color::kBlendModeCount>(
        [](color::BlendMode m) { return core::enum_name(m); });
    return names;
}

// ---- grey tiles ------------------------------------------------------------------------

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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
            int value;
            if (c == '=') {
                // Filler only at the very end, at most two, and nothing after it.
                if (i + 4 != clean.size() || k < 2) return std::nullopt;
                ++pads;
                value = 0;
            } else {
                if (pads > 0) return std::nullopt;
                const char* p = std::find(kBase64Alphabet, kBase64Alphabet + 64, c);
                if (p == kBase64Alphabet + 64) return std::nullopt;
                value = static_cast<int>(p - kBase64Alphabet);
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
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? kBase64Alphabet[(acc >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

// The written form of a grey tile: {"width", "height", "data": Base64 of the
// little-endian samples}.
Json gray_tile_written(const paint::GrayTile& tile) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(tile.samples.size() * 2);
    for (const std::uint16_t s : tile.samples) {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    return Json{{"width", tile.width}, {"height", tile.height}, {"data", encode_base64(bytes)}};
}

Json tip_written(const paint::TipShape& tip) {
    if (const auto* s = std::get_if<paint::SampledTip>(&tip)) return Json{{"sampled", gray_tile_written(s->tile)}};
    return "round";
}

Json pattern_written(const paint::Pattern& pattern) {
    if (const auto* t = std::get_if<paint::TilePattern>(&pattern)) return Json{{"tile", gray_tile_written(t->tile)}};
    const auto& p = std::get<paint::ProceduralPattern>(pattern);
    return Json{{"procedural",
                 {{"style", paint::paper_texture_name(p.style)}, {"size", p.size}, {"seed", p.seed}}}};
}

std::expected<paint::GrayTile, std::string> read_gray_tile(const Json& v) {
    std::optional<std::uint32_t> width, height;
    const Json* data = nullptr;
    std::uint32_t w = 0, h = 0;
    const auto read_w = [&](const Json& x) -> Read {
        if (auto r = u32_into(w)(x); !r) return r;
        width = w;
        return {};
    };
    const auto read_h = [&](const Json& x) -> Read {
        if (auto r = u32_into(h)(x); !r) return r;
        height = h;
        return {};
    };
    const auto read_data = [&](const Json& x) -> Read {
        data = &x;
        return {};
    };
    if (v.is_array() && v.size() < 3) {
        // Read what is there, then report the short array.
        if (v.size() > 0) {
            if (auto r = read_w(v[0]); !r) return std::unexpected(r.error());
        }
        if (v.size() > 1) {
            if (auto r = read_h(v[1]); !r) return std::unexpected(r.error());
        }
        return std::unexpected(fmt::format("invalid length {}, expected struct GrayTileIn with 3 elements", v.size()));
    }
    if (auto r = read_record(v, "GrayTileIn", {{"width", read_w}, {"height", read_h}, {"data", read_data}}); !r) {
        return std::unexpected(r.error());
    }
    if (!width) return std::unexpected(std::string("missing field `width`"));
    if (!height) return std::unexpected(std::string("missing field `height`"));
    if (!data) return std::unexpected(std::string("missing field `data`"));
    std::vector<std::uint16_t> samples;
    if (data->is_string()) {
        const auto bytes = decode_base64(data->get_ref<const std::string&>());
        if (!bytes) return std::unexpected(std::string("invalid base64 in tile data"));
        samples.reserve(bytes->size() / 2);
        for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
            samples.push_back(static_cast<std::uint16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8)));
        }
    } else if (data->is_array() && std::all_of(data->begin(), data->end(), [](const Json& x) { return x.is_number(); })) {
        samples.reserve(data->size());
        for (const Json& x : *data) {
            const float f = static_cast<float>(x.get<double>());
            const float c = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
            samples.push_back(saturating_cast<std::uint16_t>(c * 65535.0f + 0.5f));
        }
    } else {
        return std::unexpected(std::string("data did not match any variant of untagged enum DataIn"));
    }
    if (samples.empty() || samples.size() != static_cast<std::uint64_t>(w) * h) {
        return std::unexpected(fmt::format("tile data has {} samples, expected {}×{}", samples.size(), w, h));
    }
    return paint::GrayTile{w, h, std::move(samples)};
}

FieldReader tip_into(paint::TipShape& out) {
    return [&out](const Json& v) -> Read {
        auto variant = read_variant(v);
        if (!variant) return fail(variant.error());
        if (variant->name == "round") {
            if (auto r = unit_content(*variant); !r) return r;
            out = paint::RoundTip{};
            return {};
        }
        if (variant->name == "sampled") {
            if (!variant->content) return invalid_type(std::string("unit variant"), "newtype variant");
            auto tile = read_gray_tile(*variant->content);
            if (!tile) return fail(tile.error());
            out = paint::SampledTip{std::move(*tile)};
            return {};
        }
        return unknown_variant(variant->name, std::array<std::string_view, 2>{"round", "sampled"});
    };
}

FieldReader pattern_into(paint::Pattern& out) {
    return [&out](const Json& v) -> Read {
        auto variant = read_variant(v);
        if (!variant) return fail(variant.error());
        if (variant->name == "procedural") {
            if (!variant->content) return invalid_type(std::string("unit variant"), "struct variant");
            const Json& c = *variant->content;
            if (!c.is_object()) return invalid_type(c, "struct variant");
            paint::ProceduralPattern p;
            bool style = false, size = false, seed = false;
            const auto style_reader = unit_enum_into(p.style, paper_names());
            if (auto r = read_record(c, "Procedural",
                                     {{"style", [&](const Json& x) { style = true; return style_reader(x); }},
                                      {"size", [&](const Json& x) { size = true; return u32_into(p.size)(x); }},
                                      {"seed", [&](const Json& x) { seed = true; return u32_into(p.seed)(x); }}});
                !r) {
                return r;
            }
            if (!style) return fail("missing field `style`");
            if (!size) return fail("missing field `size`");
            if (!seed) return fail("missing field `seed`");
            out = p;
            return {};
        }
        if (variant->name == "tile") {
            if (!variant->content) return invalid_type(std::string("unit variant"), "newtype variant");
            auto tile = read_gray_tile(*variant->content);
            if (!tile) return fail(tile.error());
            out = paint::TilePattern{std::move(*tile)};
            return {};
        }
        return unknown_variant(variant->name, std::array<std::string_view, 2>{"procedural", "tile"});
    };
}

// ---- the brush records -------------------------------------------------------------------

FieldReader dynamic_into(paint::Dynamic& out) {
    return [&out](const Json& v) -> Read {
        paint::Dynamic d;
        if (auto r = read_record(v, "Dynamic",
                                 {{"jitter", f32_into(d.jitter)},
                                  {"control", unit_enum_into(d.control, control_names())},
                                  {"fadeSteps", u32_into(d.fade_steps)},
                                  {"minimum", f32_into(d.minimum)}});
            !r) {
            return r;
        }
        out = d;
        return {};
    };
}

FieldReader shape_dynamics_into(paint::ShapeDynamics& out) {
    return [&out](const Json& v) -> Read {
        paint::ShapeDynamics s;
        if (auto r = read_record(v, "ShapeDynamics",
                                 {{"enabled", bool_into(s.enabled)},
                                  {"size", dynamic_into(s.size)},
                                  {"tiltScale", f32_into(s.tilt_scale)},
                                  {"angle", dynamic_into(s.angle)},
                                  {"roundness", dynamic_into(s.roundness)},
                                  {"flipXJitter", bool_into(s.flip_x_jitter)},
                                  {"flipYJitter", bool_into(s.flip_y_jitter)},
                                  {"brushProjection", bool_into(s.brush_projection)}});
            !r) {
            return r;
        }
        out = s;
        return {};
    };
}

FieldReader scattering_into(paint::Scattering& out) {
    return [&out](const Json& v) -> Read {
        paint::Scattering s;
        if (auto r = read_record(v, "Scattering",
                                 {{"enabled", bool_into(s.enabled)},
                                  {"scatter", dynamic_into(s.scatter)},
                                  {"bothAxes", bool_into(s.both_axes)},
                                  {"count", u32_into(s.count)},
                                  {"countJitter", dynamic_into(s.count_jitter)}});
            !r) {
            return r;
        }
        out = s;
        return {};
    };
}

FieldReader texture_into(paint::Texture& out) {
    return [&out](const Json& v) -> Read {
        paint::Texture t;
        if (auto r = read_record(v, "Texture",
                                 {{"enabled", bool_into(t.enabled)},
                                  {"pattern", pattern_into(t.pattern)},
                                  {"invert", bool_into(t.invert)},
                                  {"scale", f32_into(t.scale)},
                                  {"brightness", f32_into(t.brightness)},
                                  {"contrast", f32_into(t.contrast)},
                                  {"eachTip", bool_into(t.each_tip)},
                                  {"mode", unit_enum_into(t.mode, texture_mode_names())},
                                  {"depth", f32_into(t.depth)},
                                  {"depthJitter", dynamic_into(t.depth_jitter)}});
            !r) {
            return r;
        }
        out = std::move(t);
        return {};
    };
}

FieldReader dual_brush_into(paint::DualBrush& out) {
    return [&out](const Json& v) -> Read {
        paint::DualBrush d;
        if (auto r = read_record(v, "DualBrush",
                                 {{"enabled", bool_into(d.enabled)},
                                  {"mode", unit_enum_into(d.mode, texture_mode_names())},
                                  {"tip", tip_into(d.tip)},
                                  {"size", f32_into(d.size)},
                                  {"hardness", f32_into(d.hardness)},
                                  {"roundness", f32_into(d.roundness)},
                                  {"angle", f32_into(d.angle)},
                                  {"spacing", f32_into(d.spacing)},
                                  {"scatter", f32_into(d.scatter)},
                                  {"bothAxes", bool_into(d.both_axes)},
                                  {"count", u32_into(d.count)},
                                  {"flip", bool_into(d.flip)}});
            !r) {
            return r;
        }
        out = std::move(d);
        return {};
    };
}

FieldReader color_dynamics_into(paint::ColorDynamics& out) {
    return [&out](const Json& v) -> Read {
        paint::ColorDynamics c;
        if (auto r = read_record(v, "ColorDynamics",
                                 {{"enabled", bool_into(c.enabled)},
                                  {"perTip", bool_into(c.per_tip)},
                                  {"fgBg", dynamic_into(c.fg_bg)},
                                  {"hueJitter", f32_into(c.hue_jitter)},
                                  {"saturationJitter", f32_into(c.saturation_jitter)},
                                  {"brightnessJitter", f32_into(c.brightness_jitter)},
                                  {"purity", f32_into(c.purity)}});
            !r) {
            return r;
        }
        out = c;
        return {};
    };
}

FieldReader transfer_into(paint::Transfer& out) {
    return [&out](const Json& v) -> Read {
        paint::Transfer t;
        if (auto r = read_record(v, "Transfer",
                                 {{"enabled", bool_into(t.enabled)},
                                  {"opacity", dynamic_into(t.opacity)},
                                  {"flow", dynamic_into(t.flow)},
                                  {"wetness", dynamic_into(t.wetness)},
                                  {"mix", dynamic_into(t.mix)}});
            !r) {
            return r;
        }
        out = t;
        return {};
    };
}

FieldReader pose_into(paint::Pose& out) {
    return [&out](const Json& v) -> Read {
        paint::Pose p;
        if (auto r = read_record(v, "Pose",
                                 {{"enabled", bool_into(p.enabled)},
                                  {"tiltX", f32_into(p.tilt_x)},
                                  {"tiltY", f32_into(p.tilt_y)},
                                  {"rotation", f32_into(p.rotation)},
                                  {"pressure", f32_into(p.pressure)},
                                  {"overrideTilt", bool_into(p.override_tilt)},
                                  {"overrideRotation", bool_into(p.override_rotation)},
                                  {"overridePressure", bool_into(p.override_pressure)}});
            !r) {
            return r;
        }
        out = p;
        return {};
    };
}

FieldReader smoothing_into(paint::Smoothing& out) {
    return [&out](const Json& v) -> Read {
        // The stored record's default amount is 0 (the tool's starting brush
        // has its own 0.1).
        paint::Smoothing s;
        s.amount = 0;
        if (auto r = read_record(v, "Smoothing",
                                 {{"amount", f32_into(s.amount)},
                                  {"pulledString", bool_into(s.pulled_string)},
                                  {"catchUp", bool_into(s.catch_up)},
                                  {"catchUpOnEnd", bool_into(s.catch_up_on_end)},
                                  {"adjustForZoom", bool_into(s.adjust_for_zoom)}});
            !r) {
            return r;
        }
        out = s;
        return {};
    };
}

FieldReader locks_into(paint::SectionLocks& out) {
    return [&out](const Json& v) -> Read {
        paint::SectionLocks l;
        if (auto r = read_record(v, "SectionLocks",
                                 {{"shapeDynamics", bool_into(l.shape_dynamics)},
                                  {"scattering", bool_into(l.scattering)},
                                  {"texture", bool_into(l.texture)},
                                  {"dualBrush", bool_into(l.dual_brush)},
                                  {"colorDynamics", bool_into(l.color_dynamics)},
                                  {"transfer", bool_into(l.transfer)},
                                  {"pose", bool_into(l.pose)},
                                  {"noise", bool_into(l.noise)},
                                  {"wetEdges", bool_into(l.wet_edges)},
                                  {"buildUp", bool_into(l.build_up)},
                                  {"smoothing", bool_into(l.smoothing)},
                                  {"protectTexture", bool_into(l.protect_texture)}});
            !r) {
            return r;
        }
        out = l;
        return {};
    };
}

FieldReader mixer_into(paint::MixerSettings& out) {
    return [&out](const Json& v) -> Read {
        paint::MixerSettings m;
        if (auto r = read_record(v, "MixerSettings",
                                 {{"wet", f32_into(m.wet)},
                                  {"load", f32_into(m.load)},
                                  {"mix", f32_into(m.mix)},
                                  {"flow", f32_into(m.flow)},
                                  {"sampleAllLayers", bool_into(m.sample_all_layers)}});
            !r) {
            return r;
        }
        out = m;
        return {};
    };
}

// A key and its snake_case alias name one field: giving both is a duplicate.
FieldReader aliased_bool(bool& out, bool& seen, std::string_view key) {
    return [&out, &seen, key](const Json& v) -> Read {
        if (seen) return fail(fmt::format("duplicate field `{}`", key));
        seen = true;
        return bool_into(out)(v);
    };
}

}  // namespace

std::expected<BrushSettings, std::string> brush_settings_from_json(const Json& value) {
    BrushSettings b;
    b.smoothing.amount = 0;
    bool pressure_size_seen = false, pressure_opacity_seen = false;
    const auto pressure_size = aliased_bool(b.pressure_size, pressure_size_seen, "pressureSize");
    const auto pressure_opacity = aliased_bool(b.pressure_opacity, pressure_opacity_seen, "pressureOpacity");
    const std::initializer_list<Field> fields = {
        {"size", f32_into(b.size)},
        {"hardness", f32_into(b.hardness)},
        {"spacing", f32_into(b.spacing)},
        {"spacingEnabled", bool_into(b.spacing_enabled)},
        {"opacity", f32_into(b.opacity)},
        {"flow", f32_into(b.flow)},
        {"pressureSize", pressure_size},
        {"pressureOpacity", pressure_opacity},
        {"color", color_into(b.color)},
        {"background", color_into(b.background)},
        {"erase", bool_into(b.erase)},
        {"mode", unit_enum_into(b.mode, blend_mode_names())},
        {"tip", tip_into(b.tip)},
        {"angle", f32_into(b.angle)},
        {"roundness", f32_into(b.roundness)},
        {"flipX", bool_into(b.flip_x)},
        {"flipY", bool_into(b.flip_y)},
        {"aliased", bool_into(b.aliased)},
        {"shapeDynamics", shape_dynamics_into(b.shape_dynamics)},
        {"scattering", scattering_into(b.scattering)},
        {"texture", texture_into(b.texture)},
        {"dualBrush", dual_brush_into(b.dual_brush)},
        {"colorDynamics", color_dynamics_into(b.color_dynamics)},
        {"transfer", transfer_into(b.transfer)},
        {"pose", pose_into(b.pose)},
        {"noise", bool_into(b.noise)},
        {"wetEdges", bool_into(b.wet_edges)},
        {"buildUp", bool_into(b.build_up)},
        {"buildUpRate", f32_into(b.build_up_rate)},
        {"smoothing", smoothing_into(b.smoothing)},
        {"protectTexture", bool_into(b.protect_texture)},
        {"locks", locks_into(b.locks)},
        {"mixer", mixer_into(b.mixer)},
        {"seed", u64_into(b.seed)},
    };
    // The snake_case aliases are read as the fields they stand for.
    const Field aliases[] = {{"pressure_size", pressure_size}, {"pressure_opacity", pressure_opacity}};
    const Read r = read_record(value, "BrushSettings", std::span<const Field>(fields.begin(), fields.size()), aliases);
    if (!r) return std::unexpected(r.error());
    return b;
}

std::expected<BrushSettings, CommandError> merge_brush_json(const BrushSettings& settings, const Json& patch,
                                                            std::string_view cmd) {
    const auto holds = [](const Json& object, std::string_view group, std::string_view key) {
        const Json& g = json_member(object, group);
        return g.is_object() && g.contains(key);
    };
    const bool keep_tip = !(patch.is_object() && patch.contains("tip"));
    const bool keep_dual_tip = !holds(patch, "dualBrush", "tip");
    const bool keep_pattern = !holds(patch, "texture", "pattern");

    BrushSettings plain = settings;
    if (keep_tip) plain.tip = paint::RoundTip{};
    if (keep_dual_tip) plain.dual_brush.tip = paint::RoundTip{};
    if (keep_pattern) plain.texture.pattern = paint::ProceduralPattern{};
    Json written = brush_settings_json(plain);
    // Tips and patterns in their written form (Base64 samples).
    written["tip"] = tip_written(plain.tip);
    written["dualBrush"]["tip"] = tip_written(plain.dual_brush.tip);
    written["texture"]["pattern"] = pattern_written(plain.texture.pattern);
    merge_json(written, patch);

    auto read = brush_settings_from_json(written);
    if (!read) return std::unexpected(CommandError::invalid_params(std::string(cmd), "invalid brush: " + read.error()));
    if (keep_tip) read->tip = settings.tip;
    if (keep_dual_tip) read->dual_brush.tip = settings.dual_brush.tip;
    if (keep_pattern) read->texture.pattern = settings.texture.pattern;
    return std::move(*read);
}

std::expected<void, CommandError> check_brush_size(const BrushSettings& settings, std::string_view cmd) {
    const auto limit = static_cast<int>(kMaxBrushSize);
    if (!(std::isfinite(settings.size) && settings.size <= kMaxBrushSize)) {
        return std::unexpected(CommandError::invalid_params(
            std::string(cmd), fmt::format("brush size must be finite and at most {}", limit)));
    }
    if (settings.dual_brush.enabled &&
        !(std::isfinite(settings.dual_brush.size) && settings.dual_brush.size <= kMaxBrushSize)) {
        return std::unexpected(CommandError::invalid_params(
            std::string(cmd), fmt::format("dual brush size must be finite and at most {}", limit)));
    }
    return {};
}

std::expected<BrushSettings, CommandError> brush_settings_from_params(const Engine& engine, const Json& params,
                                                                      std::string_view cmd) {
    BrushSettings b = engine.tools.brush;
    if (params.is_object()) {
        if (const Json& preset = json_member(params, "preset"); preset.is_string()) {
            const auto& name = preset.get_ref<const std::string&>();
            const BrushPreset* found_preset = find_brush_preset(engine.tools.brush_presets, name);
            if (!found_preset) {
                return std::unexpected(
                    CommandError::invalid_params(std::string(cmd), fmt::format("no brush preset named `{}`", name)));
            }
            b = apply_brush_preset(found_preset->settings, b);
        }
        if (const Json& patch = json_member(params, "brush"); patch.is_object()) {
            auto merged = merge_brush_json(b, patch, cmd);
            if (!merged) return std::unexpected(merged.error());
            b = std::move(*merged);
        }
        const auto number = [&](std::string_view key) -> std::optional<float> {
            const Json& v = json_member(params, key);
            if (!v.is_number()) return std::nullopt;
            return static_cast<float>(v.get<double>());
        };
        // std::clamp keeps NaN, which JSON cannot carry anyway.
        if (const auto v = number("size")) b.size = std::max(*v, 0.5f);
        if (const auto v = number("hardness")) b.hardness = std::clamp(*v, 0.0f, 1.0f);
        if (const auto v = number("opacity")) b.opacity = std::clamp(*v, 0.0f, 1.0f);
        if (const auto v = number("flow")) b.flow = std::clamp(*v, 0.0f, 1.0f);
        if (const auto v = number("spacing")) b.spacing = std::clamp(*v, 0.01f, 10.0f);
        if (const auto v = number("smoothing")) b.smoothing.amount = std::clamp(*v, 0.0f, 1.0f);
    }
    b.color = parse_brush_color(json_member(params, "color"), engine.tools.foreground);
    b.background = engine.tools.background;
    const Json& erase = json_member(params, "erase");
    b.erase = erase.is_boolean() && erase.get<bool>();
    if (const auto seed = json_index(json_member(params, "seed"))) b.seed = *seed;
    else b.seed = stroke_seed_from_points(params);
    if (auto ok = check_brush_size(b, cmd); !ok) return std::unexpected(ok.error());
    return b;
}

void apply_stroke_mode(BrushSettings& settings, const Json& params) {
    if (settings.erase) {
        settings.mode = color::BlendMode::Normal;
        return;
    }
    if (const Json& m = json_member(params, "mode"); m.is_string()) {
        if (const auto mode = parse_blend_mode(m.get_ref<const std::string&>())) settings.mode = *mode;
    }
}

std::expected<BrushSettings, CommandError> pencil_settings_from_params(const Engine& engine, const Json& params) {
    auto b = brush_settings_from_params(engine, params, "paint.pencil");
    if (!b) return b;
    apply_stroke_mode(*b, params);
    b->aliased = b->hardness >= 1;
    if (!json_member(params, "flow").is_number()) b->flow = 1;
    return b;
}

// ---- paint target ----------------------------------------------------------------------

std::expected<PaintTarget, CommandError> resolve_paint_target(const Engine& engine, const Json& params,
                                                              BrushSettings& settings) {
    PaintTarget out;
    out.target = parse_target_param(params);
    if (out.target.kind == TargetKind::Pixels || out.target.kind == TargetKind::Mask) {
        auto layer = layer_param_or_active(engine, params);
        if (!layer) return std::unexpected(layer.error());
        out.layer = *layer;
    }
    if (out.target.kind != TargetKind::Pixels && settings.erase) {
        settings.erase = false;
        settings.color = engine.tools.background;
    }
    if (const Json& z = json_member(params, "zoom"); z.is_number()) out.zoom = static_cast<float>(z.get<double>());
    return out;
}

void pencil_auto_erase(BrushSettings& settings, const raster::Surface& target,
                       std::span<const paint::StrokePoint> points, const std::array<float, 4>& brush_color,
                       const std::array<float, 4>& background) {
    if (points.empty()) return;
    const auto x = saturating_cast<std::int32_t>(std::floor(points.front().x));
    const auto y = saturating_cast<std::int32_t>(std::floor(points.front().y));
    const std::array<float, 4> px = target.pixel_srgb(x, y);
    constexpr float kTolerance = 1.5f / 255.0f;
    if (!(px[3] > 0)) return;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(std::abs(px[i] - brush_color[i]) < kTolerance)) return;
    }
    settings.color = background;
}

}  // namespace lf::engine
