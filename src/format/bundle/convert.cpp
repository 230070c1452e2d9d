#include "format/bundle/convert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "doc/layer_id.h"
#include "format/bundle_layout.h"
#include "format/manifest/text_content_m.h"

namespace lf::format {

namespace m = manifest;

namespace {

template <class T>
using Result = std::expected<T, FormatError>;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Result<doc::SharedBytes> fetch_blob(ConvertContext& ctx, const std::string& hash) {
    auto bytes = ctx.fetcher.fetch_blob(hash);
    if (!bytes) return std::unexpected(bytes.error());
    return doc::SharedBytes(**bytes);
}

Result<std::optional<doc::SharedBytes>> fetch_blob_opt(ConvertContext& ctx, const std::optional<std::string>& hash) {
    if (!hash) return std::optional<doc::SharedBytes>{};
    auto b = fetch_blob(ctx, *hash);
    if (!b) return std::unexpected(b.error());
    return std::optional<doc::SharedBytes>(std::move(*b));
}

Result<std::optional<raster::Surface>> surface_opt(ConvertContext& ctx, const std::optional<m::SurfaceM>& s) {
    if (!s) return std::optional<raster::Surface>{};
    auto r = surface_from_manifest(ctx, *s);
    if (!r) return std::unexpected(r.error());
    return std::optional<raster::Surface>(std::move(*r));
}

// Masks, channels and the selection hold one value a pixel.
Result<raster::Surface> mask_surface(ConvertContext& ctx, const m::SurfaceM& s, std::string_view what) {
    if (s.format.channel_count() != 1 || s.format.alpha)
        return std::unexpected(FormatError::corrupt(fmt::format("{} must have one channel without alpha", what)));
    return surface_from_manifest(ctx, s);
}

Result<doc::PsdBlock> psd_block(ConvertContext& ctx, const m::PsdBlockM& b) {
    auto key = parse_four_byte_key(b.first);
    if (!key) return std::unexpected(key.error());
    auto data = fetch_blob(ctx, b.second);
    if (!data) return std::unexpected(data.error());
    return doc::PsdBlock{*key, std::move(*data)};
}

Result<std::vector<doc::PsdBlock>> psd_blocks(ConvertContext& ctx, const std::vector<m::PsdBlockM>& blocks) {
    std::vector<doc::PsdBlock> out;
    for (const auto& b : blocks) {
        auto r = psd_block(ctx, b);
        if (!r) return std::unexpected(r.error());
        out.push_back(std::move(*r));
    }
    return out;
}

Result<doc::LayerMask> convert_mask(ConvertContext& ctx, const m::MaskM& mask, std::string_view what) {
    auto s = mask_surface(ctx, mask.surface, what);
    if (!s) return std::unexpected(s.error());
    doc::LayerMask out;
    out.surface = std::move(*s);
    out.enabled = mask.enabled;
    out.linked = mask.linked;
    out.density = mask.density;
    out.feather = mask.feather;
    return out;
}

Result<doc::Effects> convert_effects(ConvertContext& ctx, const m::EffectsM& e) {
    doc::Effects out;
    out.enabled = e.enabled;
    out.items = e.items;
    auto raw = fetch_blob_opt(ctx, e.psd_raw);
    if (!raw) return std::unexpected(raw.error());
    out.psd_raw = std::move(*raw);
    if (e.reference) out.reference = std::array<double, 2>{e.reference->first, e.reference->second};
    return out;
}

Result<doc::Channel> convert_channel(ConvertContext& ctx, const m::ChannelM& ch, std::string_view what) {
    auto s = mask_surface(ctx, ch.surface, what);
    if (!s) return std::unexpected(s.error());
    doc::Channel out;
    out.name = ch.name;
    out.surface = std::move(*s);
    if (ch.spot) out.spot = doc::SpotColor{ch.spot->first, ch.spot->second};
    out.color = ch.color;
    out.opacity = ch.opacity;
    out.indicates = ch.indicates;
    return out;
}

bool valid_mesh(const geom::Warp& warp);

Result<doc::Layer> convert_layer_tree(ConvertContext& ctx, const m::LayerM& layer, std::size_t depth);

struct ContentFromManifest {
    ConvertContext& ctx;
    std::size_t depth;
    Result<doc::LayerContent> operator()(const m::RasterContentM& r) const {
        auto s = surface_from_manifest(ctx, r.surface);
        if (!s) return std::unexpected(s.error());
        return doc::RasterContent{std::move(*s)};
    }
    Result<doc::LayerContent> operator()(const m::GroupContentM& g) const {
        doc::GroupContent out;
        for (const auto& child : g.children) {
            auto c = convert_layer_tree(ctx, child, depth + 1);
            if (!c) return std::unexpected(c.error());
            out.children.push_back(std::move(*c));
        }
        out.expanded = g.expanded;
        out.artboard = g.artboard;
        auto blocks = psd_blocks(ctx, g.divider_blocks);
        if (!blocks) return std::unexpected(blocks.error());
        out.divider_blocks = std::move(*blocks);
        return out;
    }
    Result<doc::LayerContent> operator()(const m::AdjustmentContentM& a) const { return doc::AdjustmentContent{a.adjustment}; }
    Result<doc::LayerContent> operator()(const m::FillContentM& f) const { return doc::FillContent{f.fill}; }
    Result<doc::LayerContent> operator()(const m::TextContentM& t) const {
        auto cache = surface_opt(ctx, t.cache);
        if (!cache) return std::unexpected(cache.error());
        auto raw = fetch_blob_opt(ctx, t.psd_raw);
        if (!raw) return std::unexpected(raw.error());
        return m::to_text_content(t, std::move(*cache), std::move(*raw));
    }
    Result<doc::LayerContent> operator()(const m::ShapeContentM& s) const {
        doc::ShapeContent out;
        out.fill = s.fill;
        auto cache = surface_opt(ctx, s.cache);
        if (!cache) return std::unexpected(cache.error());
        out.cache = std::move(*cache);
        auto raw = fetch_blob_opt(ctx, s.psd_raw);
        if (!raw) return std::unexpected(raw.error());
        out.psd_raw = std::move(*raw);
        out.path = s.path;
        out.stroke = s.stroke;
        out.live = s.live;
        return out;
    }
    Result<doc::LayerContent> operator()(const m::SmartContentM& s) const {
        doc::SmartContent out;
        if (const auto* e = std::get_if<m::EmbeddedSourceM>(&s.source)) {
            auto data = fetch_blob(ctx, e->blob);
            if (!data) return std::unexpected(data.error());
            out.source = doc::SmartEmbedded{e->file_name, std::move(*data)};
        } else {
            out.source = doc::SmartLinked{std::get<m::LinkedSourceM>(s.source).path};
        }
        out.transform = s.transform;
        out.smart_filters = s.smart_filters;
        auto cache = surface_opt(ctx, s.cache);
        if (!cache) return std::unexpected(cache.error());
        out.cache = std::move(*cache);
        auto raw = fetch_blob_opt(ctx, s.psd_raw);
        if (!raw) return std::unexpected(raw.error());
        out.psd_raw = std::move(*raw);
        out.filters_enabled = s.filters_enabled;
        if (s.filter_mask) {
            auto mask = convert_mask(ctx, *s.filter_mask, "smart filter mask");
            if (!mask) return std::unexpected(mask.error());
            out.filter_mask = std::move(*mask);
        }
        if (s.warp && valid_mesh(*s.warp)) out.warp = s.warp;
        out.stack_mode = s.stack_mode;
        if (s.perspective && std::ranges::all_of(*s.perspective, [](double v) { return std::isfinite(v); }))
            out.perspective = s.perspective;
        return out;
    }
};

std::uint64_t take_id(ConvertContext& ctx, std::uint64_t stored) {
    if (!ctx.keep_ids) return doc::new_layer_id();
    ctx.largest_kept_id = std::max(ctx.largest_kept_id, stored);
    ctx.kept_ids.push_back(stored);
    return stored;
}

Result<doc::Layer> convert_layer(ConvertContext& ctx, const m::LayerM& l, std::size_t depth) {
    doc::Layer out;
    auto content = std::visit(ContentFromManifest{ctx, depth}, l.content);
    if (!content) return std::unexpected(content.error());
    out.content = std::move(*content);
    if (l.mask) {
        auto mask = convert_mask(ctx, *l.mask, "layer mask");
        if (!mask) return std::unexpected(mask.error());
        out.mask = std::move(*mask);
    }
    if (l.fill_cache) {
        auto s = surface_from_manifest(ctx, l.fill_cache->surface);
        if (!s) return std::unexpected(s.error());
        out.fill_cache = doc::FillCache{l.fill_cache->fill, std::move(*s)};
    }
    auto blocks = psd_blocks(ctx, l.psd_blocks);
    if (!blocks) return std::unexpected(blocks.error());
    out.psd_blocks = std::move(*blocks);

    out.id = take_id(ctx, l.id);
    if (!ctx.id_map.insert_or_assign(l.id, out.id).second) ctx.repeated_id = true;

    out.name = l.name;
    out.vector_mask = l.vector_mask;
    auto effects = convert_effects(ctx, l.effects);
    if (!effects) return std::unexpected(effects.error());
    out.effects = std::move(*effects);
    if (l.video) {
        doc::VideoData v;
        for (const auto& f : l.video->frames) {
            auto s = surface_from_manifest(ctx, f);
            if (!s) return std::unexpected(s.error());
            v.frames.push_back(std::move(*s));
        }
        v.source = l.video->source;
        v.fps = l.video->fps;
        v.show_altered = l.video->show_altered;
        out.video = std::move(v);
    }
    out.visible = l.visible;
    out.locks = l.locks;
    out.blend = l.blend;
    out.opacity = l.opacity;
    out.fill_opacity = l.fill_opacity;
    out.clipped = l.clipped;
    out.label = l.label;
    out.psd_id = l.psd_id;
    out.link_group = l.link_group;
    out.excluded_channels = l.excluded_channels;
    out.blend_if = l.blend_if;
    out.knockout = l.knockout;
    out.blend_clipped = l.blend_clipped;
    out.blend_interior = l.blend_interior;
    out.mask_hides_effects = l.mask_hides_effects;
    out.vector_mask_hides_effects = l.vector_mask_hides_effects;
    return out;
}

Result<doc::Layer> convert_layer_tree(ConvertContext& ctx, const m::LayerM& layer, std::size_t depth) {
    if (depth > kMaxGroupDepth)
        return std::unexpected(FormatError::limit_exceeded(fmt::format("layer groups nested deeper than {}", kMaxGroupDepth)));
    return convert_layer(ctx, layer, depth);
}

Result<doc::LayerComp> convert_layer_comp(ConvertContext& ctx, const m::LayerCompM& c) {
    doc::LayerComp out;
    out.id = c.id;
    out.name = c.name;
    out.comment = c.comment;
    out.apply_visibility = c.apply_visibility;
    out.apply_position = c.apply_position;
    out.apply_appearance = c.apply_appearance;
    for (const auto& s : c.states) {
        doc::CompState st;
        if (auto it = ctx.id_map.find(s.layer); it != ctx.id_map.end()) st.layer = it->second;
        else st.layer = ~std::min<std::uint64_t>(s.layer, std::numeric_limits<std::int64_t>::max());
        if (s.visible) st.visible = *s.visible;
        if (s.position) st.position = std::array<std::int32_t, 2>{s.position->first, s.position->second};
        if (s.appearance) {
            st.appearance.blend = s.appearance->blend;
            st.appearance.opacity = s.appearance->opacity;
            st.appearance.fill_opacity = s.appearance->fill_opacity;
            auto e = convert_effects(ctx, s.appearance->effects);
            if (!e) return std::unexpected(e.error());
            st.appearance.effects = std::move(*e);
        }
        out.states.push_back(std::move(st));
    }
    return out;
}

bool valid_knots(const std::vector<double>& k) {
    if (k.size() < 2 || k.front() != 0.0 || k.back() != 1.0) return false;
    for (std::size_t i = 1; i < k.size(); ++i)
        if (!(k[i] > k[i - 1])) return false;
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view text) {
    auto bad = [&] { return std::unexpected(FormatError::corrupt(fmt::format("bad hex `{}`", text))); };
    if (text.size() % 2) return bad();
    std::vector<std::uint8_t> out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return bad();
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

Result<std::array<std::uint8_t, 4>> parse_four_byte_key(std::string_view text) {
    auto bytes = parse_hex_bytes(text);
    if (!bytes) return std::unexpected(bytes.error());
    if (bytes->size() != 4) return std::unexpected(FormatError::corrupt(fmt::format("bad 4-byte key `{}`", text)));
    return std::array<std::uint8_t, 4>{(*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3]};
}

Result<raster::Surface> surface_from_manifest(ConvertContext& ctx, const m::SurfaceM& s) {
    auto def = parse_hex_bytes(s.default_pixel);
    if (!def) return std::unexpected(def.error());
    if (def->size() != s.format.bytes_per_pixel())
        return std::unexpected(FormatError::corrupt("default pixel has wrong size for its format"));
    raster::Surface out(s.format);
    out.default_pixel = std::move(*def);
    const std::uint64_t tile_size = out.tile_byte_size();
    // Tiles not met before are read, decoded and verified in parallel; they
    // are taken below in list order, so errors and the budget are unchanged.
    std::vector<std::pair<std::string, std::uint64_t>> ahead;
    for (const auto& ref : s.tiles)
        if (!ctx.tiles.contains(fmt::format("{}/{}", ref.hash, tile_size))) ahead.emplace_back(ref.hash, tile_size);
    ctx.fetcher.prefetch_tiles(ahead);
    for (const auto& ref : s.tiles) {
        if (ref.tx < kMinTileIndex || ref.tx > kMaxTileIndex || ref.ty < kMinTileIndex || ref.ty > kMaxTileIndex)
            return std::unexpected(FormatError::corrupt(fmt::format("tile ({}, {}) out of range", ref.tx, ref.ty)));
        const raster::TileKey key{ref.tx, ref.ty};
        if (out.tiles.contains(key))
            return std::unexpected(FormatError::corrupt(fmt::format("duplicate tile ({}, {})", ref.tx, ref.ty)));
        // Blocks are shared per hash and size, so a manifest naming one tile
        // many times holds it once.
        std::string memo_key = fmt::format("{}/{}", ref.hash, tile_size);
        auto it = ctx.tiles.find(memo_key);
        if (it == ctx.tiles.end()) {
            auto bytes = ctx.fetcher.take_tile(ref.hash, tile_size);
            if (!bytes) return std::unexpected(bytes.error());
            it = ctx.tiles.emplace(std::move(memo_key), std::make_shared<raster::Tile>(std::move(*bytes))).first;
        } else {
            // Every reference is still charged against the load's budget.
            if (auto r = ctx.fetcher.charge_expanded_bytes(tile_size); !r) return std::unexpected(r.error());
        }
        out.tiles.emplace(key, it->second);
    }
    return out;
}

namespace {

// A mesh the renderer can follow: knots from exactly 0 to exactly 1, strictly
// increasing, (3 knots - 2) control points each way, all finite.
bool valid_mesh(const geom::Warp& warp) {
    if (!warp.mesh) return true;
    const auto& mesh = *warp.mesh;
    if (!valid_knots(mesh.us) || !valid_knots(mesh.vs)) return false;
    if (mesh.points.size() != (3 * mesh.us.size() - 2) * (3 * mesh.vs.size() - 2)) return false;
    return std::ranges::all_of(mesh.points, [](const geom::Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

}  // namespace

Result<doc::Document> convert_manifest_to_document(ConvertContext& ctx, const m::Manifest& manifest) {
    const m::DocM& d = manifest.document;
    doc::Document out;
    if (d.size.width > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
        d.size.height > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return std::unexpected(FormatError::corrupt(fmt::format("canvas size {} x {} out of range", d.size.width, d.size.height)));
    for (const auto& l : d.layers) {
        auto layer = convert_layer_tree(ctx, l, 0);
        if (!layer) return std::unexpected(layer.error());
        out.layers.push_back(std::move(*layer));
    }
    for (const auto& ch : d.channels) {
        auto c = convert_channel(ctx, ch, fmt::format("channel `{}`", ch.name));
        if (!c) return std::unexpected(c.error());
        out.channels.push_back(std::move(*c));
    }
    if (d.quick_mask) {
        auto c = convert_channel(ctx, *d.quick_mask, "quick mask");
        if (!c) return std::unexpected(c.error());
        out.quick_mask = std::move(*c);
    }
    out.metadata.xmp = d.metadata.xmp;
    if (auto exif = fetch_blob_opt(ctx, d.metadata.exif); !exif) return std::unexpected(exif.error());
    else out.metadata.exif = std::move(*exif);
    for (const auto& r : d.metadata.psd_resources) {
        auto data = fetch_blob(ctx, r.data);
        if (!data) return std::unexpected(data.error());
        out.metadata.psd_resources.push_back({r.id, r.name, std::move(*data)});
    }
    for (const auto& b : d.metadata.psd_global_blocks) {
        auto sig = parse_four_byte_key(b.signature);
        if (!sig) return std::unexpected(sig.error());
        auto key = parse_four_byte_key(b.key);
        if (!key) return std::unexpected(key.error());
        auto data = fetch_blob(ctx, b.data);
        if (!data) return std::unexpected(data.error());
        out.metadata.psd_global_blocks.push_back({*sig, *key, std::move(*data)});
    }
    for (const auto& p : d.paths) {
        auto raw = fetch_blob_opt(ctx, p.psd_raw);
        if (!raw) return std::unexpected(raw.error());
        out.paths.push_back({p.name, p.path, std::move(*raw)});
    }
    for (const auto& p : d.patterns) {
        auto s = surface_from_manifest(ctx, p.surface);
        if (!s) return std::unexpected(s.error());
        out.patterns.push_back({p.id, p.name, p.width, p.height, std::move(*s)});
    }
    for (const auto& c : d.layer_comps) {
        auto comp = convert_layer_comp(ctx, c);
        if (!comp) return std::unexpected(comp.error());
        out.layer_comps.push_back(std::move(*comp));
    }
    if (d.last_document_state) {
        auto comp = convert_layer_comp(ctx, *d.last_document_state);
        if (!comp) return std::unexpected(comp.error());
        out.last_document_state = std::move(*comp);
    }
    out.slices = d.slices;
    for (auto& slice : out.slices.list) {
        if (!slice.layer) continue;
        if (auto it = ctx.id_map.find(*slice.layer); it != ctx.id_map.end()) {
            slice.layer = it->second;
        } else {
            slice.layer.reset();
            if (slice.origin == doc::SliceOrigin::Layer) slice.origin = doc::SliceOrigin::User;
        }
    }
    out.id = take_id(ctx, d.id);
    out.name = d.name;
    auto icc = fetch_blob_opt(ctx, d.icc_profile);
    if (!icc) return std::unexpected(icc.error());
    out.icc_profile = std::move(*icc);
    out.guides = d.guides;
    if (d.selection) {
        auto s = mask_surface(ctx, *d.selection, "selection");
        if (!s) return std::unexpected(s.error());
        out.selection = std::move(*s);
    }
    out.work_path = d.work_path;
    out.clipping_path = d.clipping_path;
    out.color_table = d.color_table;
    if (d.duotone) {
        doc::Duotone du;
        du.inks = d.duotone->inks;
        if (d.duotone->psd_raw) du.psd_raw = doc::SharedBytes(*d.duotone->psd_raw);
        out.duotone = std::move(du);
    }
    out.variables = d.variables;
    // Variable bindings follow their layers when ids were renewed.
    for (auto& def : out.variables.defs)
        if (auto it = ctx.id_map.find(def.layer); it != ctx.id_map.end()) def.layer = it->second;
    out.timeline = d.timeline;
    out.measurement = d.measurement;
    out.notes = d.notes;
    out.text_styles = d.text_styles;
    out.size = {static_cast<std::int32_t>(d.size.width), static_cast<std::int32_t>(d.size.height)};
    out.resolution_dpi = d.resolution_dpi;
    out.mode = d.mode;
    out.depth = d.depth;
    out.global_light = d.global_light;
    out.last_applied_comp = d.last_applied_comp;
    return out;
}

}  // namespace lf::format
