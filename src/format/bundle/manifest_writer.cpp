#include "format/bundle/manifest_writer.h"

#include <exception>
#include <utility>

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include "codecs/encode.h"
#include "codecs/image_buf.h"
#include "format/bundle_layout.h"
#include "format/content_hash.h"
#include "format/manifest/json_nesting.h"
#include "format/manifest/metadata_m.h"
#include "format/manifest/text_content_m.h"
#include "records/write.h"

namespace lf::format {

namespace m = manifest;

std::string hex_lower(ByteView bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

ByteView pending_entry_bytes(const PendingEntry& entry) {
    if (const auto* t = std::get_if<PendingTile>(&entry)) return ByteView(t->tile->bytes);
    return std::get<PendingBlob>(entry).bytes.view();
}

std::string register_blob(ContentCollector& collector, const doc::SharedBytes& bytes) {
    std::string hash = content_hash_hex(bytes.view());
    collector.blobs.try_emplace(hash, bytes);
    return hash;
}

namespace {

std::optional<std::string> blob_opt(ContentCollector& c, const std::optional<doc::SharedBytes>& b) {
    if (!b) return std::nullopt;
    return register_blob(c, *b);
}

std::optional<m::SurfaceM> surface_opt(ContentCollector& c, const std::optional<raster::Surface>& s) {
    if (!s) return std::nullopt;
    return surface_to_manifest(c, *s);
}

m::PsdBlockM psd_block(ContentCollector& c, const doc::PsdBlock& b) {
    return {m::four_byte_hex(b.key), register_blob(c, b.data)};
}

std::vector<m::PsdBlockM> psd_blocks(ContentCollector& c, const std::vector<doc::PsdBlock>& blocks) {
    std::vector<m::PsdBlockM> out;
    out.reserve(blocks.size());
    for (const auto& b : blocks) out.push_back(psd_block(c, b));
    return out;
}

m::MaskM mask_to_manifest(ContentCollector& c, const doc::LayerMask& mask) {
    return {surface_to_manifest(c, mask.surface), mask.enabled, mask.linked, mask.density, mask.feather};
}

m::EffectsM effects_to_manifest(ContentCollector& c, const doc::Effects& e) {
    m::EffectsM out;
    out.enabled = e.enabled;
    out.items = e.items;
    out.psd_raw = blob_opt(c, e.psd_raw);
    if (e.reference) out.reference = std::pair{(*e.reference)[0], (*e.reference)[1]};
    return out;
}

m::ChannelM channel_to_manifest(ContentCollector& c, const doc::Channel& ch) {
    m::ChannelM out;
    out.name = ch.name;
    out.surface = surface_to_manifest(c, ch.surface);
    if (ch.spot) out.spot = std::pair{ch.spot->color, ch.spot->solidity};
    out.color = ch.color;
    out.opacity = ch.opacity;
    out.indicates = ch.indicates;
    return out;
}

struct ContentToManifest {
    ContentCollector& c;
    m::ContentM operator()(const doc::RasterContent& r) const { return m::RasterContentM{surface_to_manifest(c, r.surface)}; }
    m::ContentM operator()(const doc::GroupContent& g) const {
        m::GroupContentM out;
        out.children.reserve(g.children.size());
        for (const auto& child : g.children) out.children.push_back(layer_to_manifest(c, child));
        out.expanded = g.expanded;
        out.artboard = g.artboard;
        out.divider_blocks = psd_blocks(c, g.divider_blocks);
        return out;
    }
    m::ContentM operator()(const doc::AdjustmentContent& a) const { return m::AdjustmentContentM{a.adjustment}; }
    m::ContentM operator()(const doc::FillContent& f) const { return m::FillContentM{f.fill}; }
    m::ContentM operator()(const doc::TextContent& t) const {
        return m::text_content_m(t, surface_opt(c, t.cache), blob_opt(c, t.psd_raw));
    }
    m::ContentM operator()(const doc::ShapeContent& s) const {
        m::ShapeContentM out;
        out.fill = s.fill;
        out.cache = surface_opt(c, s.cache);
        out.psd_raw = blob_opt(c, s.psd_raw);
        out.path = s.path;
        out.stroke = s.stroke;
        out.live = s.live;
        return out;
    }
    m::ContentM operator()(const doc::SmartContent& s) const {
        m::SmartContentM out;
        if (const auto* e = std::get_if<doc::SmartEmbedded>(&s.source)) {
            out.source = m::EmbeddedSourceM{e->file_name, register_blob(c, e->data)};
        } else {
            out.source = m::LinkedSourceM{std::get<doc::SmartLinked>(s.source).path};
        }
        out.transform = s.transform;
        out.smart_filters = s.smart_filters;
        out.cache = surface_opt(c, s.cache);
        out.psd_raw = blob_opt(c, s.psd_raw);
        out.filters_enabled = s.filters_enabled;
        if (s.filter_mask) out.filter_mask = mask_to_manifest(c, *s.filter_mask);
        out.warp = s.warp;
        out.stack_mode = s.stack_mode;
        out.perspective = s.perspective;
        return out;
    }
};

// Depth of the deepest group that holds a layer, counting a top-level group as 1.
bool groups_too_deep(const doc::LayerList& list, std::size_t depth) {
    for (const auto& layer : list) {
        if (!layer.is_group() || layer.children().empty()) continue;
        if (depth + 1 > kMaxGroupDepth) return true;
        if (groups_too_deep(layer.children(), depth + 1)) return true;
    }
    return false;
}

}  // namespace

m::SurfaceM surface_to_manifest(ContentCollector& c, const raster::Surface& surface) {
    m::SurfaceM out;
    out.format = surface.format;
    out.default_pixel = hex_lower(surface.default_pixel);
    out.tiles.reserve(surface.tiles.size());

    // Hashes from the memo where the tile was hashed before, else computed in
    // parallel; the memo and the collector are filled in tile order.
    std::vector<const std::pair<const raster::TileKey, std::shared_ptr<const raster::Tile>>*> entries;
    entries.reserve(surface.tiles.size());
    for (const auto& e : surface.tiles) entries.push_back(&e);
    std::vector<std::string> hashes(entries.size());
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& tile = entries[i]->second;
        if (c.state) {
            auto it = c.state->tile_hash_memo.find(tile->serial);
            if (it != c.state->tile_hash_memo.end() && it->second.tile.lock() == tile) {
                hashes[i] = it->second.hash;
                continue;
            }
        }
        todo.push_back(i);
    }
    tbb::parallel_for(std::size_t{0}, todo.size(), [&](std::size_t k) {
        const auto i = todo[k];
        hashes[i] = content_hash_hex(entries[i]->second->bytes);
    });
    if (c.state) c.state->tiles_hashed += todo.size();

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, tile] = *entries[i];
        if (c.state) c.state->tile_hash_memo.insert_or_assign(tile->serial, TileMemoEntry{tile, hashes[i]});
        c.tiles.try_emplace(hashes[i], PendingTile{tile, surface.format.sample});
        out.tiles.push_back(m::TileRef{key.tx, key.ty, std::move(hashes[i])});
    }
    return out;
}

m::LayerM layer_to_manifest(ContentCollector& c, const doc::Layer& layer) {
    m::LayerM out;
    out.id = layer.id;
    out.name = layer.name;
    out.visible = layer.visible;
    out.locks = layer.locks;
    out.blend = layer.blend;
    out.opacity = layer.opacity;
    out.fill_opacity = layer.fill_opacity;
    out.clipped = layer.clipped;
    if (layer.mask) out.mask = mask_to_manifest(c, *layer.mask);
    out.vector_mask = layer.vector_mask;
    out.effects = effects_to_manifest(c, layer.effects);
    out.label = layer.label;
    out.content = std::visit(ContentToManifest{c}, layer.content);
    out.psd_blocks = psd_blocks(c, layer.psd_blocks);
    out.psd_id = layer.psd_id;
    if (layer.fill_cache) out.fill_cache = m::FillCacheM{layer.fill_cache->fill, surface_to_manifest(c, layer.fill_cache->surface)};
    out.link_group = layer.link_group;
    out.excluded_channels = layer.excluded_channels;
    out.blend_if = layer.blend_if;
    out.knockout = layer.knockout;
    out.blend_clipped = layer.blend_clipped;
    out.blend_interior = layer.blend_interior;
    out.mask_hides_effects = layer.mask_hides_effects;
    out.vector_mask_hides_effects = layer.vector_mask_hides_effects;
    if (layer.video) {
        m::VideoDataM v;
        for (const auto& f : layer.video->frames) v.frames.push_back(surface_to_manifest(c, f));
        v.source = layer.video->source;
        v.fps = layer.video->fps;
        v.show_altered = layer.video->show_altered;
        out.video = std::move(v);
    }
    return out;
}

m::LayerCompM layer_comp_to_manifest(ContentCollector& c, const doc::LayerComp& comp) {
    m::LayerCompM out;
    out.id = comp.id;
    out.name = comp.name;
    out.comment = comp.comment;
    out.apply_visibility = comp.apply_visibility;
    out.apply_position = comp.apply_position;
    out.apply_appearance = comp.apply_appearance;
    for (const auto& s : comp.states) {
        m::CompStateM st;
        st.layer = s.layer;
        st.visible = s.visible;
        if (s.position) st.position = std::pair{(*s.position)[0], (*s.position)[1]};
        st.appearance = m::CompAppearanceM{s.appearance.blend, s.appearance.opacity, s.appearance.fill_opacity,
                                           effects_to_manifest(c, s.appearance.effects)};
        out.states.push_back(std::move(st));
    }
    return out;
}

m::DocM document_to_manifest(ContentCollector& c, const doc::Document& d) {
    m::DocM out;
    out.id = d.id;
    out.name = d.name;
    out.size = {static_cast<std::uint32_t>(d.size.width), static_cast<std::uint32_t>(d.size.height)};
    out.resolution_dpi = d.resolution_dpi;
    out.mode = d.mode;
    out.depth = d.depth;
    out.icc_profile = blob_opt(c, d.icc_profile);
    for (const auto& layer : d.layers) out.layers.push_back(layer_to_manifest(c, layer));
    for (const auto& ch : d.channels) out.channels.push_back(channel_to_manifest(c, ch));
    out.guides = d.guides;
    out.selection = surface_opt(c, d.selection);
    out.metadata.xmp = d.metadata.xmp;
    out.metadata.exif = blob_opt(c, d.metadata.exif);
    for (const auto& r : d.metadata.psd_resources) out.metadata.psd_resources.push_back({r.id, r.name, register_blob(c, r.data)});
    for (const auto& b : d.metadata.psd_global_blocks)
        out.metadata.psd_global_blocks.push_back({m::four_byte_hex(b.signature), m::four_byte_hex(b.key), register_blob(c, b.data)});
    out.global_light = d.global_light;
    for (const auto& p : d.paths) out.paths.push_back({p.name, p.path, blob_opt(c, p.psd_raw)});
    out.work_path = d.work_path;
    out.clipping_path = d.clipping_path;
    if (d.quick_mask) out.quick_mask = channel_to_manifest(c, *d.quick_mask);
    for (const auto& p : d.patterns) out.patterns.push_back({p.id, p.name, p.width, p.height, surface_to_manifest(c, p.surface)});
    out.color_table = d.color_table;
    if (d.duotone) {
        m::DuotoneM du;
        du.inks = d.duotone->inks;
        if (d.duotone->psd_raw) du.psd_raw = std::vector<std::uint8_t>(d.duotone->psd_raw->begin(), d.duotone->psd_raw->end());
        out.duotone = std::move(du);
    }
    for (const auto& comp : d.layer_comps) out.layer_comps.push_back(layer_comp_to_manifest(c, comp));
    out.last_applied_comp = d.last_applied_comp;
    if (d.last_document_state) out.last_document_state = layer_comp_to_manifest(c, *d.last_document_state);
    out.variables = d.variables;
    out.timeline = d.timeline;
    out.measurement = d.measurement;
    out.notes = d.notes;
    out.text_styles = d.text_styles;
    out.slices = d.slices;
    return out;
}

std::expected<Bytes, FormatError> encode_preview_png(const PreviewImage& image) {
    auto buf = codecs::ImageBuf::from_pixels(image.width, image.height, codecs::ColorModel::Rgba,
                                             codecs::SampleFormat::U8, image.bytes);
    if (!buf) return std::unexpected(FormatError::unsupported(fmt::format("preview: {}", buf.error().message())));
    auto png = codecs::encode_image(*buf, codecs::ImageFormat::Png);
    if (!png) return std::unexpected(FormatError::unsupported(fmt::format("preview: {}", png.error().message())));
    return std::move(*png);
}

std::expected<ManifestOutput, FormatError> write_manifest_json(BundleWriteState& state, const doc::Document& document,
                                                               const SaveOptions& options) {
    std::erase_if(state.tile_hash_memo, [](const auto& e) { return e.second.tile.expired(); });
    state.tiles_hashed = 0;
    if (groups_too_deep(document.layers, 0))
        return std::unexpected(FormatError::limit_exceeded(fmt::format("layer groups nested deeper than {}", kMaxGroupDepth)));

    ContentCollector collector;
    collector.state = &state;
    m::Manifest manifest;
    manifest.document = document_to_manifest(collector, document);
    manifest.thumbnail = options.thumbnail ? std::optional<std::string>(kThumbnailEntry) : std::nullopt;
    manifest.composite = options.composite ? std::optional<std::string>(kCompositeEntry) : std::nullopt;

    ManifestOutput out;
    if (options.thumbnail) {
        auto png = encode_preview_png(*options.thumbnail);
        if (!png) return std::unexpected(png.error());
        out.extra_entries.push_back({std::string(kThumbnailEntry), std::move(*png)});
    }
    if (options.composite) {
        auto png = encode_preview_png(*options.composite);
        if (!png) return std::unexpected(png.error());
        out.extra_entries.push_back({std::string(kCompositeEntry), std::move(*png)});
    }
    try {
        out.manifest_bytes = records::write_text(manifest);
    } catch (const std::exception& e) {
        return std::unexpected(FormatError::json(e.what()));
    }
    if (!manifest::json_nesting_within(out.manifest_bytes, kMaxJsonDepth))
        return std::unexpected(FormatError::limit_exceeded(fmt::format("manifest JSON nested deeper than {} levels", kMaxJsonDepth)));
    for (auto& [hash, tile] : collector.tiles) out.pending_entries.emplace(tile_entry_name(hash), std::move(tile));
    for (auto& [hash, bytes] : collector.blobs) out.pending_entries.emplace(blob_entry_name(hash), PendingBlob{std::move(bytes)});
    return out;
}

}  // namespace lf::format
