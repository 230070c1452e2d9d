#include "psd/psd_file.h"

#include <cstring>

#include <fmt/format.h>

namespace lf::psd {

PsdResult<void> PsdFile::check_dimensions(std::uint16_t channels, std::uint32_t height, std::uint32_t width,
                                          std::uint16_t depth) {
    if (channels < 1 || channels > 56)
        return std::unexpected(PsdError::invalid(fmt::format("channel count {} out of range 1..=56", channels)));
    if (width == 0 || height == 0)
        return std::unexpected(PsdError::invalid(fmt::format("image dimensions {}x{} must be at least 1x1", width, height)));
    if (width > MAX_DIMENSION || height > MAX_DIMENSION)
        return std::unexpected(PsdError::limit("image dimensions exceed 300000"));
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32)
        return std::unexpected(PsdError::invalid(fmt::format("unsupported bit depth {}", depth)));
    return {};
}

PsdResult<void> check_merged_image(Compression compression, ByteView data, const PlaneLayout& layout) {
    std::uint64_t rows = 0, expected = 0;
    if (__builtin_mul_overflow(layout.planes, layout.height, &rows) ||
        __builtin_mul_overflow(rows, row_length(layout), &expected))
        return std::unexpected(PsdError::limit("decoded size overflow"));
    const std::uint64_t remaining = data.size();
    switch (compression.kind) {
        case Compression::Kind::Raw:
            if (remaining < expected) return std::unexpected(PsdError::unexpected_end(remaining, expected - remaining));
            return {};
        case Compression::Kind::Rle: {
            if (rows == 0) return {};
            const unsigned entry = layout.psb ? 4 : 2;
            std::uint64_t table = 0;
            if (__builtin_mul_overflow(rows, entry, &table)) return std::unexpected(PsdError::limit("decoded size overflow"));
            if (remaining < table) return std::unexpected(PsdError::unexpected_end(0, table - remaining));
            std::uint64_t sum = 0;
            for (std::uint64_t r = 0; r < rows; ++r) {
                std::uint64_t n = 0;
                for (unsigned b = 0; b < entry; ++b) n = (n << 8) | data[r * entry + b];
                sum += n;  // at most 2^32 per row and 2^40 rows: no overflow
            }
            if (remaining - table < sum)
                return std::unexpected(PsdError::unexpected_end(remaining, table + sum - remaining));
            return {};
        }
        case Compression::Kind::Zip:
        case Compression::Kind::ZipPrediction:
            if (expected > MAX_DECODED_BYTES) return {};
            return zlib_check_size(data, expected);
        case Compression::Kind::Unknown: return {};
    }
    return {};
}

namespace {

PsdResult<PsdFile> parse_file(ByteView bytes);
PsdResult<Bytes> write_file(const PsdFile& file);

}  // namespace

// Sections are copied out of the input; a copy the machine cannot hold is
// reported instead of ending the program.
PsdResult<PsdFile> PsdFile::parse(ByteView bytes) {
    try {
        return parse_file(bytes);
    } catch (const std::bad_alloc&) {
        return std::unexpected(PsdError::limit("not enough memory for the file"));
    }
}

namespace {

PsdResult<PsdFile> parse_file(ByteView bytes) {
    PsdReader r(bytes);
    PsdFile f;
    LF_PSD_LET(FourCC sig, r.read_code());
    if (sig != fourcc("8BPS")) return std::unexpected(PsdError::invalid_signature(sig, "8BPS"));
    LF_PSD_LET(std::uint16_t version, r.read_u16());
    if (version != 1 && version != 2) return std::unexpected(PsdError::unsupported_version(version));
    f.psb = version == 2;
    LF_PSD_LET(ByteView reserved, r.take(6));
    std::memcpy(f.reserved.data(), reserved.data(), 6);
    LF_PSD_LET(f.channels, r.read_u16());
    LF_PSD_LET(f.height, r.read_u32());
    LF_PSD_LET(f.width, r.read_u32());
    LF_PSD_LET(f.depth, r.read_u16());
    LF_PSD_LET(std::uint16_t mode, r.read_u16());
    f.color_mode = PsdColorMode::from_code(mode);
    LF_PSD_TRY(PsdFile::check_dimensions(f.channels, f.height, f.width, f.depth));

    LF_PSD_LET(std::uint32_t cmd_len, r.read_u32());
    LF_PSD_LET(ByteView cmd, r.take(cmd_len));
    f.color_mode_data.assign(cmd.begin(), cmd.end());

    LF_PSD_LET(std::uint32_t res_len, r.read_u32());
    LF_PSD_LET(PsdReader res, r.sub_reader(res_len));
    while (res.remaining() > 0) {
        LF_PSD_LET(ResourceBlock block, read_image_resource(res));
        f.image_resources.push_back(std::move(block));
    }

    LF_PSD_LET(std::uint64_t lm_len, r.read_length(f.psb));
    LF_PSD_LET(PsdReader lm, r.sub_reader(lm_len));
    if (lm.remaining() > 0) {
        LF_PSD_LET(std::uint64_t li_len, lm.read_length(f.psb));
        if (li_len != 0) {
            LF_PSD_LET(ByteView li, lm.take(li_len));
            LF_PSD_LET(f.layer_info, read_layer_info(li, f.psb));
        }
        if (lm.remaining() < 4) {
            LF_PSD_LET(ByteView rest, lm.take(lm.remaining()));
            f.layer_mask_trailing.assign(rest.begin(), rest.end());
        } else {
            LF_PSD_LET(std::uint32_t gm_len, lm.read_u32());
            LF_PSD_LET(ByteView gm, lm.take(gm_len));
            f.global_mask = Bytes(gm.begin(), gm.end());
            LF_PSD_LET(TaggedBlockList list, read_tagged_blocks(lm, f.psb));
            f.tagged_blocks = std::move(list.blocks);
            f.layer_mask_trailing = std::move(list.trailing);
        }
    }

    std::optional<std::size_t> found;
    if (f.depth == 16) {
        found = find_layer_block(f.tagged_blocks, fourcc("Lr16"));
    } else if (f.depth == 32) {
        found = find_layer_block(f.tagged_blocks, fourcc("Lr32"));
    } else if (!f.layer_info) {
        found = find_layer_block(f.tagged_blocks);
    }
    if (found) {
        const TaggedBlock& block = f.tagged_blocks[*found];
        if (auto info = read_layer_info(block.data, f.psb)) {
            f.layer_info = std::move(*info);
            f.layer_source = LayerSource{*found, block.signature, block.key, block.padding};
            f.tagged_blocks.erase(f.tagged_blocks.begin() + static_cast<std::ptrdiff_t>(*found));
        }
    }

    LF_PSD_LET(std::uint16_t code, r.read_u16());
    f.image_data.compression = Compression::from_code(code);
    const ByteView merged = r.data().subspan(r.pos());
    LF_PSD_TRY(check_merged_image(f.image_data.compression, merged,
                                  PlaneLayout{f.channels, f.width, f.height, f.depth, f.psb}));
    f.image_data.data.assign(merged.begin(), merged.end());
    return f;
}

}  // namespace

namespace {

// The bytes the big sections will take, so the output grows once.
std::uint64_t size_hint(const PsdFile& f) {
    std::uint64_t n = 64 + f.color_mode_data.size() + f.image_data.data.size() + f.layer_mask_trailing.size();
    for (const auto& r : f.image_resources) n += 12 + r.name.size() + r.data.size() + 2;
    for (const auto& b : f.tagged_blocks) n += 20 + b.data.size();
    if (f.layer_info) {
        for (const auto& rec : f.layer_info->layers) {
            n += 128 + rec.name.size() + rec.blending_ranges.size() + rec.blocks_tail.size();
            for (const auto& b : rec.blocks) n += 20 + b.data.size();
            for (const auto& c : rec.channels) n += 12 + c.data.size();
        }
    }
    return n;
}

}  // namespace

PsdResult<Bytes> PsdFile::write() const {
    try {
        return write_file(*this);
    } catch (const std::bad_alloc&) {
        return std::unexpected(PsdError::limit("not enough memory for the file"));
    }
}

namespace {

PsdResult<Bytes> write_file(const PsdFile& file) {
    const auto& [color_mode_data, image_resources, tagged_blocks, layer_mask_trailing, image_data, layer_info,
                 global_mask, layer_source, color_mode, height, width, reserved, channels, depth, psb] = file;
    Bytes out;
    try {
        out.reserve(size_hint(file));
    } catch (const std::exception&) {
        // Growing as it goes still works when the estimate cannot be reserved.
    }
    write_code(out, fourcc("8BPS"));
    write_u16(out, psb ? 2 : 1);
    write_bytes(out, reserved);
    write_u16(out, channels);
    write_u32(out, height);
    write_u32(out, width);
    write_u16(out, depth);
    write_u16(out, color_mode.code);
    LF_PSD_TRY(write_length(out, color_mode_data.size(), false));
    write_bytes(out, color_mode_data);

    const std::size_t res_at = begin_length(out, false);
    for (const auto& block : image_resources) LF_PSD_TRY(write_resource_block(out, block));
    LF_PSD_TRY(end_length(out, res_at, false));

    const std::size_t lm_at = begin_length(out, psb);
    if (layer_info || global_mask || !tagged_blocks.empty() || !layer_mask_trailing.empty()) {
        const std::size_t li_at = begin_length(out, psb);
        if (layer_info && !layer_source) LF_PSD_TRY(write_layer_info(*layer_info, out, psb));
        LF_PSD_TRY(end_length(out, li_at, psb));

        const std::vector<TaggedBlock>* list = &tagged_blocks;
        std::vector<TaggedBlock> with_layers;
        if (layer_info && layer_source) {
            TaggedBlock block;
            block.signature = layer_source->signature;
            block.key = layer_source->key;
            block.padding = layer_source->padding;
            LF_PSD_TRY(write_layer_info(*layer_info, block.data, psb));
            with_layers = tagged_blocks;
            const std::size_t at = std::min<std::uint64_t>(layer_source->index, with_layers.size());
            with_layers.insert(with_layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(block));
            list = &with_layers;
        }
        if (global_mask || !list->empty()) {
            const std::size_t gm_len = global_mask ? global_mask->size() : 0;
            LF_PSD_TRY(write_length(out, gm_len, false));
            if (global_mask) write_bytes(out, *global_mask);
        }
        LF_PSD_TRY(write_tagged_blocks(out, *list, psb));
        write_bytes(out, layer_mask_trailing);
    }
    LF_PSD_TRY(end_length(out, lm_at, psb));

    write_u16(out, image_data.compression.code);
    write_bytes(out, image_data.data);
    return out;
}

}  // namespace

}  // namespace lf::psd
