#include "psd/byte_order.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "psd/layer_info.h"
#include "psd/tagged_block.h"

namespace lf::psd {

namespace {

FourCC reversed(const FourCC& c) { return {c[3], c[2], c[1], c[0]}; }

bool source_signature_at(const ByteOrderConverter& c, std::uint64_t pos) {
    const ByteView d = c.in.data();
    if (pos + 4 > d.size()) return false;
    FourCC code;
    std::memcpy(code.data(), d.data() + pos, 4);
    if (c.source_le) code = reversed(code);
    return code == fourcc("8BIM") || code == fourcc("8B64");
}

PsdError too_deep_descriptor() { return PsdError::limit("descriptor nesting too deep"); }
constexpr std::uint64_t MAX_DESCRIPTOR_DEPTH_FOR_CONVERSION = MAX_CONVERSION_NESTING;

}  // namespace

ByteOrderConverter::ByteOrderConverter(ByteView input, bool psb_, bool source_le_, bool target_le_,
                                       std::uint64_t nesting_)
    : in(input, source_le_), nesting(nesting_), psb(psb_), source_le(source_le_), target_le(target_le_) {
    try {
        out.reserve(input.size());
    } catch (const std::exception&) {
        // grows as it goes
    }
}

ByteOrderConverter ByteOrderConverter::nested(ByteView input, std::uint64_t level) const {
    return ByteOrderConverter(input, psb, source_le, target_le, level);
}

void ByteOrderConverter::put_u16(std::uint16_t v) {
    if (target_le) {
        out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8));
    } else {
        write_u16(out, v);
    }
}
void ByteOrderConverter::put_u32(std::uint32_t v) {
    if (target_le) {
        for (int s = 0; s < 32; s += 8) out.push_back(std::uint8_t(v >> s));
    } else {
        write_u32(out, v);
    }
}
void ByteOrderConverter::put_u64(std::uint64_t v) {
    if (target_le) {
        for (int s = 0; s < 64; s += 8) out.push_back(std::uint8_t(v >> s));
    } else {
        write_u64(out, v);
    }
}
void ByteOrderConverter::put_code(const FourCC& c) { write_code(out, target_le ? reversed(c) : c); }

PsdResult<std::uint16_t> ByteOrderConverter::u16() {
    LF_PSD_LET(std::uint16_t v, in.read_u16());
    put_u16(v);
    return v;
}
PsdResult<std::uint32_t> ByteOrderConverter::u32() {
    LF_PSD_LET(std::uint32_t v, in.read_u32());
    put_u32(v);
    return v;
}
PsdResult<std::uint64_t> ByteOrderConverter::u64() {
    LF_PSD_LET(std::uint64_t v, in.read_u64());
    put_u64(v);
    return v;
}
PsdResult<FourCC> ByteOrderConverter::code() {
    LF_PSD_LET(FourCC raw, in.read_code());
    const FourCC c = source_le ? reversed(raw) : raw;
    put_code(c);
    return c;
}
PsdResult<std::uint8_t> ByteOrderConverter::copy_byte() {
    LF_PSD_LET(std::uint8_t v, in.read_u8());
    out.push_back(v);
    return v;
}
PsdResult<void> ByteOrderConverter::copy_bytes(std::uint64_t n) {
    LF_PSD_LET(ByteView b, in.take(n));
    write_bytes(out, b);
    return {};
}
void ByteOrderConverter::copy_rest() { write_bytes(out, *in.take(in.remaining())); }

PsdResult<void> ByteOrderConverter::u16_run(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) LF_PSD_TRY(u16());
    return {};
}
PsdResult<void> ByteOrderConverter::u32_run(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) LF_PSD_TRY(u32());
    return {};
}
PsdResult<void> ByteOrderConverter::u64_run(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) LF_PSD_TRY(u64());
    return {};
}
void ByteOrderConverter::u16_run_lenient(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n && in.remaining() >= 2; ++i) (void)u16();
}
void ByteOrderConverter::all_u16() {
    while (in.remaining() >= 2) (void)u16();
    copy_rest();
}
void ByteOrderConverter::all_u32() {
    while (in.remaining() >= 4) (void)u32();
    copy_rest();
}

PsdResult<void> ByteOrderConverter::pascal_string(std::uint64_t alignment) {
    LF_PSD_LET(std::uint8_t n, copy_byte());
    LF_PSD_TRY(copy_bytes(n));
    if (alignment > 1) LF_PSD_TRY(copy_bytes((alignment - (n + 1u) % alignment) % alignment));
    return {};
}

PsdResult<void> ByteOrderConverter::unicode_string() {
    LF_PSD_LET(std::uint32_t n, u32());
    if (in.remaining() < 2ull * n) return std::unexpected(in.end_error(2ull * n));
    return u16_run(n);
}

PsdResult<void> ByteOrderConverter::desc_id() {
    LF_PSD_LET(std::uint32_t n, u32());
    if (n == 0) return code().has_value() ? PsdResult<void>{} : std::unexpected(in.end_error(4));
    return copy_bytes(n);
}

PsdResult<void> ByteOrderConverter::desc_class() {
    LF_PSD_TRY(unicode_string());
    return desc_id();
}

void ByteOrderConverter::row_counts(std::uint64_t rows, bool force32) {
    const bool wide = psb || force32;
    for (std::uint64_t r = 0; r < rows && in.remaining() >= (wide ? 4u : 2u); ++r) (void)(wide ? u32().has_value() : u16().has_value());
}

PsdResult<void> ByteOrderConverter::channel_image(std::uint64_t rows, bool force32) {
    LF_PSD_LET(std::uint16_t compression, u16());
    if (compression == 1) row_counts(rows, force32);
    copy_rest();
    return {};
}

PsdResult<void> ByteOrderConverter::patch_length(std::size_t at, bool wide, std::uint64_t value) {
    if (!wide && value > 0xFFFFFFFFull) return std::unexpected(PsdError::limit(TOO_LARGE_FOR_32_BITS));
    const unsigned width = wide ? 8 : 4;
    for (unsigned i = 0; i < width; ++i) {
        const unsigned shift = target_le ? 8 * i : 8 * (width - 1 - i);
        out[at + i] = static_cast<std::uint8_t>(value >> shift);
    }
    return {};
}

void ByteOrderConverter::absorb(ByteOrderConverter& child) {
    write_bytes(out, child.out);
    for (auto& n : child.notes) notes.push_back(std::move(n));
}

PsdResult<void> ByteOrderConverter::inner(bool wide, const Body& body, bool counts_itself) {
    std::uint64_t len = 0;
    if (wide) {
        LF_PSD_LET(len, in.read_u64());
    } else {
        LF_PSD_LET(len, in.read_u32());
    }
    if (counts_itself) {
        if (len < 4) return std::unexpected(PsdError::invalid("length shorter than its own field"));
        len -= 4;
    }
    if (len > in.remaining()) return std::unexpected(in.end_error(len));
    const std::size_t at = out.size();
    out.resize(at + (wide ? 8 : 4), 0);
    ByteOrderConverter child = nested(*in.take(len), nesting);
    LF_PSD_TRY(body(child));
    child.copy_rest();
    std::uint64_t size = child.out.size();
    if (counts_itself) {
        if (size >= 0xFFFFFFFFull - 3) return std::unexpected(PsdError::limit(TOO_LARGE_FOR_32_BITS));
        size += 4;
    }
    LF_PSD_TRY(patch_length(at, wide, size));
    absorb(child);
    return {};
}

// ---- descriptors ----

namespace {

PsdResult<void> convert_value(ByteOrderConverter& c);

PsdResult<void> convert_ref_item(ByteOrderConverter& c) {
    LF_PSD_LET(FourCC form, c.code());
    if (form == fourcc("prop")) {
        LF_PSD_TRY(c.desc_class());
        return c.desc_id();
    }
    if (form == fourcc("Clss")) return c.desc_class();
    if (form == fourcc("Enmr")) {
        LF_PSD_TRY(c.desc_class());
        LF_PSD_TRY(c.desc_id());
        return c.desc_id();
    }
    if (form == fourcc("rele")) {
        LF_PSD_TRY(c.desc_class());
        return c.u32().has_value() ? PsdResult<void>{} : std::unexpected(c.in.end_error(4));
    }
    if (form == fourcc("Idnt") || form == fourcc("indx"))
        return c.u32().has_value() ? PsdResult<void>{} : std::unexpected(c.in.end_error(4));
    if (form == fourcc("name")) {
        LF_PSD_TRY(c.desc_class());
        return c.unicode_string();
    }
    return std::unexpected(PsdError::unsupported(fmt::format("reference item type {}", fourcc_text(form))));
}

PsdResult<void> need(const ByteOrderConverter& c, std::uint64_t n, std::uint64_t each) {
    if (c.in.remaining() / each < n) return std::unexpected(c.in.end_error(n * each));
    return {};
}

template <class T>
PsdResult<void> done(const PsdResult<T>& r) {
    if (!r) return std::unexpected(r.error());
    return {};
}

PsdResult<void> convert_value(ByteOrderConverter& c) {
    if (c.nesting > MAX_DESCRIPTOR_DEPTH_FOR_CONVERSION) return std::unexpected(too_deep_descriptor());
    LF_PSD_LET(FourCC t, c.code());
    if (t == fourcc("Objc") || t == fourcc("GlbO")) return c.descriptor();
    if (t == fourcc("ObAr")) {
        LF_PSD_TRY(done(c.u32()));
        return c.descriptor();
    }
    if (t == fourcc("VlLs")) {
        LF_PSD_LET(std::uint32_t n, c.u32());
        LF_PSD_TRY(need(c, n, 4));
        ++c.nesting;
        for (std::uint32_t i = 0; i < n; ++i) {
            auto r = convert_value(c);
            if (!r) {
                --c.nesting;
                return r;
            }
        }
        --c.nesting;
        return {};
    }
    if (t == fourcc("obj ")) {
        LF_PSD_LET(std::uint32_t n, c.u32());
        LF_PSD_TRY(need(c, n, 8));
        for (std::uint32_t i = 0; i < n; ++i) LF_PSD_TRY(convert_ref_item(c));
        return {};
    }
    if (t == fourcc("doub") || t == fourcc("comp")) return done(c.u64());
    if (t == fourcc("UntF")) {
        LF_PSD_TRY(done(c.code()));
        return done(c.u64());
    }
    if (t == fourcc("UnFl")) {
        LF_PSD_TRY(done(c.code()));
        LF_PSD_LET(std::uint32_t n, c.u32());
        LF_PSD_TRY(need(c, n, 8));
        return c.u64_run(n);
    }
    if (t == fourcc("long")) return done(c.u32());
    if (t == fourcc("bool")) return done(c.copy_byte());
    if (t == fourcc("TEXT")) return c.unicode_string();
    if (t == fourcc("enum")) {
        LF_PSD_TRY(c.desc_id());
        return c.desc_id();
    }
    if (t == fourcc("type") || t == fourcc("GlbC")) return c.desc_class();
    if (t == fourcc("alis") || t == fourcc("Pth ") || t == fourcc("tdta")) {
        LF_PSD_LET(std::uint32_t n, c.u32());
        return c.copy_bytes(n);
    }
    return std::unexpected(PsdError::unsupported(fmt::format("descriptor OSType {}", fourcc_text(t))));
}

}  // namespace

PsdResult<void> ByteOrderConverter::descriptor() {
    if (nesting > MAX_DESCRIPTOR_DEPTH_FOR_CONVERSION) return std::unexpected(too_deep_descriptor());
    ++nesting;
    auto body = [&]() -> PsdResult<void> {
        LF_PSD_TRY(unicode_string());
        LF_PSD_TRY(desc_id());
        LF_PSD_LET(std::uint32_t n, u32());
        LF_PSD_TRY(need(*this, n, 10));
        for (std::uint32_t i = 0; i < n; ++i) {
            LF_PSD_TRY(desc_id());
            LF_PSD_TRY(convert_value(*this));
        }
        return {};
    }();
    --nesting;
    return body;
}

PsdResult<void> ByteOrderConverter::versioned_descriptor() {
    LF_PSD_TRY(done(u32()));
    return descriptor();
}

bool ByteOrderConverter::try_descriptor_block() {
    const std::uint64_t pos = in.pos();
    const std::size_t len = out.size();
    const std::uint64_t level = nesting;
    auto fits = [&] {
        const ByteView rest = in.data().subspan(in.pos());
        return rest.size() <= 3 && std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; });
    };
    auto restore = [&] {
        in.seek(pos);
        out.resize(len);
        nesting = level;
    };
    if (versioned_descriptor() && fits()) return true;
    restore();
    if (in.remaining() >= 4) {
        (void)u32();
        if (versioned_descriptor() && fits()) return true;
    }
    restore();
    return false;
}

// ---- structured layouts ----

namespace {

enum class Outcome { Converted, NotConvertible };

PsdResult<void> convert_annotations(ByteOrderConverter& c) {
    LF_PSD_TRY(done(c.u16()));
    LF_PSD_TRY(done(c.u16()));
    LF_PSD_LET(std::uint32_t n, c.u32());
    for (std::uint32_t i = 0; i < n && c.in.remaining() >= 4; ++i) {
        LF_PSD_TRY(c.inner(false, [](ByteOrderConverter& item) -> PsdResult<void> {
            LF_PSD_TRY(done(item.code()));
            LF_PSD_TRY(done(item.copy_byte()));
            LF_PSD_TRY(done(item.copy_byte()));
            LF_PSD_TRY(done(item.u16()));
            LF_PSD_TRY(item.u32_run(8));
            LF_PSD_TRY(item.u16_run(5));
            for (int k = 0; k < 3; ++k) LF_PSD_TRY(item.pascal_string(2));
            return item.inner(false, [](ByteOrderConverter& data) -> PsdResult<void> {
                LF_PSD_TRY(done(data.code()));
                LF_PSD_TRY(done(data.u32()));
                data.copy_rest();
                return {};
            }, true);
        }, true));
    }
    return {};
}

PsdResult<void> convert_type_tool(ByteOrderConverter& c) {
    LF_PSD_TRY(done(c.u16()));
    LF_PSD_TRY(c.u64_run(6));
    LF_PSD_TRY(done(c.u16()));
    LF_PSD_TRY(c.versioned_descriptor());
    LF_PSD_TRY(done(c.u16()));
    LF_PSD_TRY(c.versioned_descriptor());
    return c.u32_run(4);
}

PsdResult<void> convert_placed(ByteOrderConverter& c) {
    LF_PSD_TRY(done(c.code()));
    LF_PSD_TRY(done(c.u32()));
    LF_PSD_TRY(c.pascal_string(1));
    LF_PSD_TRY(c.u32_run(4));
    LF_PSD_TRY(c.u64_run(8));
    LF_PSD_TRY(done(c.u32()));
    return c.versioned_descriptor();
}

PsdResult<void> convert_pattern_channels(ByteOrderConverter& c) {
    return c.inner(false, [](ByteOrderConverter& list) -> PsdResult<void> {
        LF_PSD_TRY(list.u32_run(4));
        LF_PSD_LET(std::uint32_t n, list.u32());
        const std::uint64_t slots = std::min<std::uint64_t>(std::uint64_t(n) + 2, 0xFFFFFFFFull);
        for (std::uint64_t s = 0; s < slots && list.in.remaining() >= 4; ++s) {
            LF_PSD_LET(std::uint32_t written, list.u32());
            if (written == 0) continue;
            const std::uint64_t at = list.in.pos();
            LF_PSD_LET(std::uint32_t len, list.in.read_u32());
            if (len == 0) {
                list.put_u32(0);
                continue;
            }
            list.in.seek(at);
            LF_PSD_TRY(list.inner(false, [](ByteOrderConverter& ch) -> PsdResult<void> {
                LF_PSD_TRY(done(ch.u32()));
                LF_PSD_LET(std::uint32_t top, ch.u32());
                LF_PSD_TRY(done(ch.u32()));
                LF_PSD_LET(std::uint32_t bottom, ch.u32());
                LF_PSD_TRY(done(ch.u32()));
                LF_PSD_TRY(done(ch.u16()));
                LF_PSD_LET(std::uint8_t compression, ch.copy_byte());
                if (compression == 1) {
                    const std::int64_t rows = std::int64_t(std::int32_t(bottom)) - std::int32_t(top);
                    const bool psb = ch.psb;
                    ch.psb = false;  // pattern row counts are 16-bit whatever the document
                    ch.row_counts(rows > 0 ? std::uint64_t(rows) : 0, false);
                    ch.psb = psb;
                }
                return {};
            }));
        }
        return {};
    });
}

PsdResult<void> convert_patterns(ByteOrderConverter& c) {
    while (c.in.remaining() >= 4) {
        const std::uint64_t at = c.in.pos();
        LF_PSD_LET(std::uint32_t len, c.in.read_u32());
        c.in.seek(at);
        if (len == 0) {
            LF_PSD_TRY(done(c.u32()));
            continue;
        }
        LF_PSD_TRY(c.inner(false, [](ByteOrderConverter& p) -> PsdResult<void> {
            LF_PSD_TRY(done(p.u32()));
            LF_PSD_LET(std::uint32_t mode, p.u32());
            LF_PSD_TRY(done(p.u16()));
            LF_PSD_TRY(done(p.u16()));
            LF_PSD_TRY(p.unicode_string());
            LF_PSD_TRY(p.pascal_string(1));
            if (mode == 2) {
                LF_PSD_TRY(p.copy_bytes(768));
                if (p.in.remaining() >= 4) {
                    const std::uint64_t here = p.in.pos();
                    const std::uint32_t next = *p.in.read_u32();
                    p.in.seek(here);
                    if (next != 3) LF_PSD_TRY(p.copy_bytes(4));
                }
            }
            LF_PSD_TRY(done(p.u32()));
            return convert_pattern_channels(p);
        }));
        LF_PSD_TRY(c.copy_bytes(std::min<std::uint64_t>((4 - len % 4) % 4, c.in.remaining())));
    }
    return {};
}

PsdResult<void> convert_linked_files(ByteOrderConverter& c) {
    while (c.in.remaining() >= 8) {
        const std::uint64_t at = c.in.pos();
        LF_PSD_LET(std::uint64_t len, c.in.read_u64());
        c.in.seek(at);
        LF_PSD_TRY(c.inner(true, [](ByteOrderConverter& e) -> PsdResult<void> {
            LF_PSD_LET(FourCC kind, e.code());
            LF_PSD_LET(std::uint32_t v, e.u32());
            LF_PSD_TRY(e.pascal_string(1));
            LF_PSD_TRY(e.unicode_string());
            LF_PSD_TRY(done(e.code()));
            LF_PSD_TRY(done(e.code()));
            LF_PSD_LET(std::uint64_t data_len, e.u64());
            LF_PSD_LET(std::uint8_t open, e.copy_byte());
            if (open != 0) LF_PSD_TRY(e.versioned_descriptor());
            if (kind == fourcc("liFE")) {
                if (v >= 4) {
                    LF_PSD_TRY(done(e.u32()));
                    for (int k = 0; k < 4; ++k) LF_PSD_TRY(done(e.copy_byte()));
                    LF_PSD_TRY(done(e.u64()));
                }
                LF_PSD_TRY(done(e.u64()));
            } else if (kind == fourcc("liFA")) {
                LF_PSD_TRY(e.copy_bytes(8));
            } else if (kind == fourcc("liFD")) {
                LF_PSD_TRY(e.copy_bytes(data_len));
            }
            if (v >= 5) LF_PSD_TRY(e.unicode_string());
            if (v >= 6) LF_PSD_TRY(done(e.u64()));
            if (v >= 7) LF_PSD_TRY(done(e.copy_byte()));
            if (kind == fourcc("liFE") && v == 2) LF_PSD_TRY(e.copy_bytes(data_len));
            return {};
        }));
        LF_PSD_TRY(c.copy_bytes(std::min<std::uint64_t>((4 - len % 4) % 4, c.in.remaining())));
    }
    return {};
}

PsdResult<void> convert_fx_channel(ByteOrderConverter& c, std::uint64_t rows) {
    return c.inner(true, [rows](ByteOrderConverter& ch) { return ch.channel_image(rows, true); });
}

std::uint64_t rect_rows(std::uint32_t top, std::uint32_t bottom) {
    const std::int64_t h = std::int64_t(std::int32_t(bottom)) - std::int32_t(top);
    return h > 0 ? std::uint64_t(h) : 0;
}

// The extra mask plane follows an item's body, outside the body's length, as
// Photoshop and the filter effects reader store it; a block may hold several
// length-prefixed groups, each padded to 4 bytes.
PsdResult<void> convert_filter_effects(ByteOrderConverter& c) {
    LF_PSD_TRY(done(c.u32()));
    while (c.in.remaining() >= 8) {
        const std::uint64_t at = c.in.pos();
        LF_PSD_LET(std::uint64_t len, c.in.read_u64());
        c.in.seek(at);
        LF_PSD_TRY(c.inner(true, [](ByteOrderConverter& group) -> PsdResult<void> {
            while (group.in.remaining() > 0) {
                LF_PSD_TRY(group.pascal_string(1));
                LF_PSD_TRY(done(group.u32()));
                LF_PSD_TRY(group.inner(true, [](ByteOrderConverter& e) -> PsdResult<void> {
                    LF_PSD_LET(std::uint32_t top, e.u32());
                    LF_PSD_TRY(done(e.u32()));
                    LF_PSD_LET(std::uint32_t bottom, e.u32());
                    LF_PSD_TRY(done(e.u32()));
                    LF_PSD_TRY(done(e.u32()));
                    LF_PSD_LET(std::uint32_t m, e.u32());
                    if (m > 64) return std::unexpected(PsdError::limit("filter effects: too many channels"));
                    for (std::uint32_t k = 0; k < m + 2; ++k) {
                        LF_PSD_LET(std::uint32_t written, e.u32());
                        if (written != 0) LF_PSD_TRY(convert_fx_channel(e, rect_rows(top, bottom)));
                    }
                    return {};
                }));
                if (group.in.remaining() == 0) break;
                LF_PSD_LET(std::uint8_t extra, group.copy_byte());
                if (extra != 0) {
                    LF_PSD_LET(std::uint32_t et, group.u32());
                    LF_PSD_TRY(done(group.u32()));
                    LF_PSD_LET(std::uint32_t eb, group.u32());
                    LF_PSD_TRY(done(group.u32()));
                    LF_PSD_TRY(convert_fx_channel(group, rect_rows(et, eb)));
                }
            }
            return {};
        }));
        LF_PSD_TRY(c.copy_bytes(std::min<std::uint64_t>((4 - len % 4) % 4, c.in.remaining())));
    }
    return {};
}

PsdResult<void> convert_effects_v1(ByteOrderConverter& c) {
    LF_PSD_TRY(done(c.u16()));
    LF_PSD_LET(std::uint16_t n, c.u16());
    for (std::uint16_t i = 0; i < n && c.in.remaining() >= 12; ++i) {
        LF_PSD_TRY(done(c.code()));
        LF_PSD_LET(FourCC key, c.code());
        LF_PSD_TRY(c.inner(false, [key](ByteOrderConverter& e) -> PsdResult<void> {
            auto color = [&] { return e.u16_run(5); };
            auto tail_color = [&](std::uint64_t min) -> PsdResult<void> {
                if (e.in.remaining() >= min) return e.u16_run(5);
                return {};
            };
            if (key == fourcc("cmnS")) {
                LF_PSD_TRY(done(e.u32()));
                LF_PSD_TRY(done(e.copy_byte()));
                if (e.in.remaining() >= 2) LF_PSD_TRY(done(e.u16()));
            } else if (key == fourcc("dsdw") || key == fourcc("isdw")) {
                LF_PSD_TRY(done(e.u32()));
                LF_PSD_TRY(e.u32_run(4));
                LF_PSD_TRY(color());
                LF_PSD_TRY(done(e.code()));
                LF_PSD_TRY(done(e.code()));
                for (int k = 0; k < 3; ++k) LF_PSD_TRY(done(e.copy_byte()));
                LF_PSD_TRY(tail_color(10));
            } else if (key == fourcc("oglw") || key == fourcc("iglw")) {
                LF_PSD_TRY(done(e.u32()));
                LF_PSD_TRY(e.u32_run(2));
                LF_PSD_TRY(color());
                LF_PSD_TRY(done(e.code()));
                LF_PSD_TRY(done(e.code()));
                LF_PSD_TRY(done(e.copy_byte()));
                LF_PSD_TRY(done(e.copy_byte()));
                if (key == fourcc("oglw")) {
                    LF_PSD_TRY(tail_color(10));
                } else if (e.in.remaining() >= 11) {
                    LF_PSD_TRY(done(e.copy_byte()));
                    LF_PSD_TRY(color());
                }
            } else if (key == fourcc("bevl")) {
                LF_PSD_TRY(done(e.u32()));
                LF_PSD_TRY(e.u32_run(3));
                for (int k = 0; k < 4; ++k) LF_PSD_TRY(done(e.code()));
                LF_PSD_TRY(color());
                LF_PSD_TRY(color());
                for (int k = 0; k < 6; ++k) LF_PSD_TRY(done(e.copy_byte()));
                if (e.in.remaining() >= 20) {
                    LF_PSD_TRY(color());
                    LF_PSD_TRY(color());
                }
            } else if (key == fourcc("sofi")) {
                LF_PSD_TRY(done(e.u32()));
                LF_PSD_TRY(done(e.code()));
                LF_PSD_TRY(done(e.code()));
                LF_PSD_TRY(color());
                LF_PSD_TRY(done(e.copy_byte()));
                LF_PSD_TRY(done(e.copy_byte()));
                LF_PSD_TRY(tail_color(10));
            }
            return {};
        }));
    }
    return {};
}

PsdResult<void> convert_metadata(ByteOrderConverter& c) {
    LF_PSD_LET(std::uint32_t n, c.in.read_u32());
    if (c.in.remaining() / 16 < n) return std::unexpected(c.in.end_error(16ull * n));
    const std::size_t count_at = c.out.size();
    c.out.resize(count_at + 4, 0);
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t item_start = c.out.size();
        FourCC key{};
        auto item = [&]() -> PsdResult<void> {
            LF_PSD_TRY(done(c.code()));
            LF_PSD_LET(key, c.code());
            LF_PSD_TRY(done(c.copy_byte()));
            LF_PSD_TRY(c.copy_bytes(3));
            return c.inner(false, [key](ByteOrderConverter& d) -> PsdResult<void> {
                static constexpr FourCC descriptors[] = {fourcc("cinf"), fourcc("cmls"), fourcc("cust"),
                                                         fourcc("mlst"), fourcc("sgrp"), fourcc("tmln")};
                if (std::find(std::begin(descriptors), std::end(descriptors), key) != std::end(descriptors))
                    return d.versioned_descriptor();
                if (key == fourcc("mdyn")) {
                    d.all_u32();
                    return {};
                }
                if (!d.changes_order() || d.try_descriptor_block()) {
                    d.copy_rest();
                    return {};
                }
                return std::unexpected(PsdError::unsupported(fmt::format("metadata item {}", fourcc_text(key))));
            });
        }();
        if (item) {
            ++written;
            continue;
        }
        if (!c.changes_order()) return std::unexpected(item.error());
        // The item is left out: skip its bytes in the input as far as they are framed.
        c.out.resize(item_start);
        c.notes.push_back(fmt::format("shmd item {} dropped: {}", fourcc_text(key), item.error().message()));
        if (item.error().kind == PsdError::Kind::UnexpectedEnd) return std::unexpected(item.error());
    }
    LF_PSD_TRY(c.patch_length(count_at, false, written));
    return {};
}

PsdResult<void> convert_curves(ByteOrderConverter& c) {
    LF_PSD_TRY(done(c.copy_byte()));
    LF_PSD_TRY(done(c.u16()));
    LF_PSD_LET(std::uint32_t mask, c.u32());
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) continue;
        if (c.in.remaining() < 2) return {};
        LF_PSD_LET(std::uint16_t p, c.u16());
        LF_PSD_TRY(c.u16_run(2ull * p));
    }
    if (c.in.remaining() >= 10) {
        LF_PSD_TRY(done(c.code()));
        LF_PSD_TRY(done(c.u16()));
        LF_PSD_LET(std::uint32_t curves, c.u32());
        for (std::uint32_t i = 0; i < curves && c.in.remaining() >= 4; ++i) {
            LF_PSD_TRY(done(c.u16()));
            LF_PSD_LET(std::uint16_t p, c.u16());
            LF_PSD_TRY(c.u16_run(2ull * p));
        }
    }
    return {};
}

PsdResult<void> convert_levels(ByteOrderConverter& c) {
    LF_PSD_TRY(done(c.u16()));
    c.u16_run_lenient(145);
    if (c.in.remaining() > 3) LF_PSD_TRY(done(c.code()));
    c.all_u16();
    return {};
}

PsdResult<void> convert_hue(ByteOrderConverter& c) {
    LF_PSD_TRY(done(c.u16()));
    LF_PSD_TRY(done(c.copy_byte()));
    LF_PSD_TRY(done(c.copy_byte()));
    c.all_u16();
    return {};
}

PsdResult<void> convert_gradient_map(ByteOrderConverter& c) {
    LF_PSD_LET(std::uint16_t w, c.u16());
    LF_PSD_TRY(done(c.copy_byte()));
    LF_PSD_TRY(done(c.copy_byte()));
    if (w == 3) LF_PSD_TRY(done(c.code()));
    LF_PSD_TRY(c.unicode_string());
    LF_PSD_LET(std::uint16_t stops, c.u16());
    for (std::uint16_t i = 0; i < stops && c.in.remaining() >= 20; ++i) {
        LF_PSD_TRY(c.u32_run(2));
        LF_PSD_TRY(c.u16_run(6));
    }
    LF_PSD_LET(std::uint16_t alphas, c.u16());
    for (std::uint16_t i = 0; i < alphas && c.in.remaining() >= 10; ++i) {
        LF_PSD_TRY(c.u32_run(2));
        LF_PSD_TRY(done(c.u16()));
    }
    for (int k = 0; k < 4 && c.in.remaining() >= 2; ++k) LF_PSD_TRY(done(c.u16()));
    if (c.in.remaining() >= 4) LF_PSD_TRY(done(c.u32()));
    c.all_u16();
    return {};
}

PsdResult<void> convert_photo_filter(ByteOrderConverter& c) {
    LF_PSD_LET(std::uint16_t v, c.u16());
    if (v == 2) {
        LF_PSD_TRY(c.u16_run(5));
        LF_PSD_TRY(done(c.u32()));
        return done(c.copy_byte());
    }
    if (v == 3) {
        LF_PSD_TRY(c.u32_run(4));
        return done(c.copy_byte());
    }
    return std::unexpected(PsdError::unsupported(fmt::format("photo filter version {}", v)));
}

bool one_of(const FourCC& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (std::memcmp(key.data(), k, 4) == 0) return true;
    return false;
}

// Converts one block's data; the rest after the layout is copied by the caller.
PsdResult<Outcome> convert_block_data(ByteOrderConverter& c, const FourCC& key) {
    auto converted = [](PsdResult<void> r) -> PsdResult<Outcome> {
        if (!r) return std::unexpected(r.error());
        return Outcome::Converted;
    };
    if (one_of(key, {"CgEd", "GdFl", "GenI", "OCIO", "PtFl", "PxSD", "SoCo", "artb", "artd", "blwh", "cinf", "cust",
                     "extn", "pths", "vibA", "vstk"}))
        return converted(c.versioned_descriptor());
    if (one_of(key, {"CAI ", "lfx2", "lfxs", "lmfx", "vogk"})) {
        LF_PSD_TRY(done(c.u32()));
        return converted(c.versioned_descriptor());
    }
    if (one_of(key, {"vscg"})) {
        LF_PSD_TRY(done(c.code()));
        return converted(c.versioned_descriptor());
    }
    if (one_of(key, {"clrL"})) {
        LF_PSD_TRY(done(c.u16()));
        return converted(c.versioned_descriptor());
    }
    if (one_of(key, {"SoLd", "SoLE"})) {
        LF_PSD_TRY(done(c.code()));
        LF_PSD_TRY(done(c.u32()));
        return converted(c.versioned_descriptor());
    }
    if (one_of(key, {"lmgm", "lspf", "lyid", "lyvr", "sn2P", "vowv"})) return converted(done(c.u32()));
    if (one_of(key, {"lnsr"})) return converted(done(c.code()));
    if (one_of(key, {"luni"})) return converted(c.unicode_string());
    if (one_of(key, {"clbl", "iOpa", "infx", "knko", "tsly"})) return converted(done(c.copy_byte()));
    if (one_of(key, {"nvrt", "Txt2"})) return Outcome::Converted;
    if (one_of(key, {"post", "thrs"})) return converted(done(c.u16()));
    if (one_of(key, {"lclr"})) return c.u16_run_lenient(4), Outcome::Converted;
    if (one_of(key, {"LMsk"})) return c.u16_run_lenient(6), Outcome::Converted;
    if (one_of(key, {"brit"})) return c.u16_run_lenient(3), Outcome::Converted;
    if (one_of(key, {"blnc"})) return c.u16_run_lenient(9), Outcome::Converted;
    if (one_of(key, {"FMsk", "mixr", "selc"})) return c.all_u16(), Outcome::Converted;
    if (one_of(key, {"brst"})) return c.all_u32(), Outcome::Converted;
    if (one_of(key, {"fxrp"})) {
        while (c.in.remaining() >= 8) (void)c.u64();
        return Outcome::Converted;
    }
    if (one_of(key, {"expA"})) {
        LF_PSD_TRY(done(c.u16()));
        return converted(c.u32_run(3));
    }
    if (one_of(key, {"lsct", "lsdk"})) {
        LF_PSD_TRY(done(c.u32()));
        if (c.in.remaining() >= 8) {
            LF_PSD_TRY(done(c.code()));
            LF_PSD_TRY(done(c.code()));
        }
        if (c.in.remaining() >= 4) LF_PSD_TRY(done(c.u32()));
        return Outcome::Converted;
    }
    if (one_of(key, {"Layr", "Lr16", "Lr32"})) return converted(convert_layer_info_byte_order(c));
    if (one_of(key, {"Anno"})) return converted(convert_annotations(c));
    if (one_of(key, {"TySh"})) return converted(convert_type_tool(c));
    if (one_of(key, {"PlLd"})) return converted(convert_placed(c));
    if (one_of(key, {"Patt", "Pat2", "Pat3"})) return converted(convert_patterns(c));
    if (one_of(key, {"lnk2", "lnk3", "lnkD", "lnkE"})) return converted(convert_linked_files(c));
    if (one_of(key, {"FEid", "FXid"})) return converted(convert_filter_effects(c));
    if (one_of(key, {"lrFX"})) return converted(convert_effects_v1(c));
    if (one_of(key, {"shmd"})) return converted(convert_metadata(c));
    if (one_of(key, {"vmsk", "vsms"})) {
        LF_PSD_TRY(c.u32_run(2));
        convert_path_records(c);
        return Outcome::Converted;
    }
    if (one_of(key, {"curv"})) return converted(convert_curves(c));
    if (one_of(key, {"levl"})) return converted(convert_levels(c));
    if (one_of(key, {"hue2"})) return converted(convert_hue(c));
    if (one_of(key, {"grdm"})) return converted(convert_gradient_map(c));
    if (one_of(key, {"phfl"})) return converted(convert_photo_filter(c));
    if (!c.changes_order()) return Outcome::NotConvertible;
    return c.try_descriptor_block() ? Outcome::Converted : Outcome::NotConvertible;
}

}  // namespace

void convert_path_records(ByteOrderConverter& c) {
    while (c.in.remaining() >= 26) {
        const std::uint16_t sel = *c.u16();
        switch (sel) {
            case 0:
            case 3: (void)c.u16_run(12); break;
            case 7:
                (void)c.u32_run(5);
                (void)c.copy_bytes(4);
                break;
            case 8:
                (void)c.u16();
                (void)c.copy_bytes(22);
                break;
            case 1:
            case 2:
            case 4:
            case 5: (void)c.u32_run(6); break;
            default: (void)c.copy_bytes(24); break;
        }
    }
    c.copy_rest();
}

PsdResult<void> convert_tagged_blocks(ByteOrderConverter& c) {
    for (;;) {
        if (c.in.remaining() < 12 || !source_signature_at(c, c.in.pos())) {
            c.copy_rest();
            return {};
        }
        const std::size_t block_out = c.out.size();
        (void)c.code();
        const FourCC key = *c.code();
        const bool wide = uses_long_length(key, c.psb);
        LF_PSD_LET(std::uint64_t len, c.in.read_length(wide));
        if (len > c.in.remaining()) return std::unexpected(c.in.end_error(len));
        const std::size_t len_at = c.out.size();
        c.out.resize(len_at + (wide ? 8 : 4), 0);
        const ByteView data = *c.in.take(len);
        ByteOrderConverter child = c.nested(data, c.nesting + 1);

        PsdResult<Outcome> outcome = Outcome::Converted;
        if (child.nesting > MAX_CONVERSION_NESTING) {
            outcome = std::unexpected(PsdError::limit("tagged block nesting too deep"));
        } else if (len > 0) {
            outcome = convert_block_data(child, key);
        }

        // Padding after the data, in the parent input.
        std::uint64_t pad = 0;
        const std::uint64_t r = c.in.remaining();
        if (r > 0 && !source_signature_at(c, c.in.pos())) {
            if (r <= 3) {
                pad = r;
            } else {
                for (std::uint64_t k = 1; k <= 3; ++k)
                    if (k + 4 <= r && source_signature_at(c, c.in.pos() + k)) {
                        pad = k;
                        break;
                    }
            }
        }
        const ByteView padding = *c.in.take(pad);

        if (outcome && *outcome == Outcome::Converted) {
            child.copy_rest();
            LF_PSD_TRY(c.patch_length(len_at, wide, child.out.size()));
            c.absorb(child);
            write_bytes(c.out, padding);
            continue;
        }
        if (!c.changes_order()) {
            if (!outcome) return std::unexpected(PsdError::invalid(fmt::format("{} block: {}", fourcc_text(key), outcome.error().message())));
            LF_PSD_TRY(c.patch_length(len_at, wide, len));
            write_bytes(c.out, data);
            write_bytes(c.out, padding);
            continue;
        }
        c.out.resize(block_out);
        if (!outcome) {
            c.notes.push_back(fmt::format("{} block ({} bytes) dropped: {}", fourcc_text(key), len, outcome.error().message()));
        } else {
            c.notes.push_back(fmt::format(
                "{} block ({} bytes) dropped: its layout is unknown and cannot be converted to the file's byte order",
                fourcc_text(key), len));
        }
    }
}

namespace {

struct ChannelRows {
    std::int16_t id;
    std::uint64_t length;
};

std::uint64_t height_of(std::uint32_t top, std::uint32_t bottom) { return rect_rows(top, bottom); }

PsdResult<std::uint64_t> convert_real_mask(ByteOrderConverter& m, bool& done_real) {
    if (m.in.remaining() < 18) return std::uint64_t(0);
    done_real = true;
    LF_PSD_TRY(done(m.copy_byte()));
    LF_PSD_TRY(done(m.copy_byte()));
    LF_PSD_LET(std::uint32_t top, m.u32());
    LF_PSD_TRY(done(m.u32()));
    LF_PSD_LET(std::uint32_t bottom, m.u32());
    LF_PSD_TRY(done(m.u32()));
    return height_of(top, bottom);
}

}  // namespace

PsdResult<void> convert_layer_info_byte_order(ByteOrderConverter& c) {
    LF_PSD_LET(std::uint16_t raw_count, c.u16());
    const auto stored = static_cast<std::int16_t>(raw_count);
    const std::uint64_t count = static_cast<std::uint64_t>(stored < 0 ? -std::int32_t(stored) : stored);
    if (c.in.remaining() < 34 * count) return std::unexpected(c.in.end_error(34 * count));
    struct Record {
        std::vector<ChannelRows> channels;
        std::uint64_t height = 0, mask_height = 0, real_height = 0;
    };
    std::vector<Record> records;
    records.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        Record rec;
        LF_PSD_LET(std::uint32_t top, c.u32());
        LF_PSD_TRY(done(c.u32()));
        LF_PSD_LET(std::uint32_t bottom, c.u32());
        LF_PSD_TRY(done(c.u32()));
        rec.height = height_of(top, bottom);
        LF_PSD_LET(std::uint16_t n, c.u16());
        if (n > 64) return std::unexpected(PsdError::limit("too many channels in layer"));
        for (std::uint16_t k = 0; k < n; ++k) {
            LF_PSD_LET(std::uint16_t id, c.u16());
            std::uint64_t len = 0;
            if (c.psb) {
                LF_PSD_LET(len, c.u64());
            } else {
                LF_PSD_LET(len, c.u32());
            }
            rec.channels.push_back({static_cast<std::int16_t>(id), len});
        }
        LF_PSD_LET(FourCC sig, c.code());
        if (sig != fourcc("8BIM")) return std::unexpected(PsdError::invalid_signature(sig, "8BIM (layer blend mode)"));
        LF_PSD_TRY(done(c.code()));
        LF_PSD_TRY(c.copy_bytes(4));
        LF_PSD_TRY(c.inner(false, [&rec](ByteOrderConverter& extra) -> PsdResult<void> {
            LF_PSD_TRY(extra.inner(false, [&rec](ByteOrderConverter& m) -> PsdResult<void> {
                if (m.in.remaining() == 0) return {};
                const ByteView source = m.in.data();
                LF_PSD_LET(std::uint32_t top, m.u32());
                LF_PSD_TRY(done(m.u32()));
                LF_PSD_LET(std::uint32_t bottom, m.u32());
                LF_PSD_TRY(done(m.u32()));
                rec.mask_height = height_of(top, bottom);
                LF_PSD_TRY(done(m.copy_byte()));
                LF_PSD_LET(std::uint8_t flags, m.copy_byte());
                bool real_done = false;
                const bool params = (flags & 16) != 0;
                const bool first = params && mask_real_data_first(source);
                if (!params || first) { LF_PSD_LET(rec.real_height, convert_real_mask(m, real_done)); }
                if (params) {
                    LF_PSD_LET(std::uint8_t p, m.copy_byte());
                    if (p & 1) LF_PSD_TRY(done(m.copy_byte()));
                    if (p & 2) LF_PSD_TRY(done(m.u64()));
                    if (p & 4) LF_PSD_TRY(done(m.copy_byte()));
                    if (p & 8) LF_PSD_TRY(done(m.u64()));
                    if (!first && !real_done) { LF_PSD_LET(rec.real_height, convert_real_mask(m, real_done)); }
                }
                return {};
            }));
            // Blending ranges: a length, then 32-bit units.
            LF_PSD_TRY(extra.inner(false, [](ByteOrderConverter& r) -> PsdResult<void> {
                r.all_u32();
                return {};
            }));
            LF_PSD_TRY(extra.pascal_string(4));
            return convert_tagged_blocks(extra);
        }));
        records.push_back(std::move(rec));
    }
    for (const Record& rec : records) {
        for (const ChannelRows& ch : rec.channels) {
            if (ch.length == 0) continue;
            if (ch.length == 1) return std::unexpected(PsdError::invalid("channel data length 1"));
            LF_PSD_LET(ByteView data, c.in.take(ch.length));
            ByteOrderConverter child = c.nested(data, c.nesting);
            const std::uint64_t rows = ch.id == -3 ? rec.real_height : ch.id == -2 ? rec.mask_height : rec.height;
            LF_PSD_TRY(child.channel_image(rows, false));
            if (child.out.size() != ch.length)
                return std::unexpected(PsdError::invalid("byte-order conversion changed a structure's length"));
            c.absorb(child);
        }
    }
    c.copy_rest();
    return {};
}

PsdResult<ConvertedBytes> convert_byte_order(ByteView data, bool psb, bool source_le, bool target_le) {
    ByteOrderConverter c(data, psb, source_le, target_le, 0);
    LF_PSD_TRY(convert_tagged_blocks(c));
    return ConvertedBytes{std::move(c.out), std::move(c.notes)};
}

PsdResult<ConvertedBytes> convert_image_resources(ByteView data, bool source_le, bool target_le) {
    ByteOrderConverter c(data, false, source_le, target_le, 0);
    for (;;) {
        if (c.in.remaining() < 12 || !source_signature_at(c, c.in.pos())) {
            c.copy_rest();
            break;
        }
        (void)c.code();
        LF_PSD_LET(std::uint16_t id, c.u16());
        LF_PSD_TRY(c.pascal_string(2));
        const std::uint64_t at = c.in.pos();
        LF_PSD_LET(std::uint32_t size, c.in.read_u32());
        c.in.seek(at);
        LF_PSD_TRY(c.inner(false, [id](ByteOrderConverter& d) -> PsdResult<void> {
            switch (id) {
                case 1005:
                    LF_PSD_TRY(done(d.u32()));
                    LF_PSD_TRY(d.u16_run(2));
                    LF_PSD_TRY(done(d.u32()));
                    return d.u16_run(2);
                case 1024:
                case 1026: d.all_u16(); return {};
                case 1032: {
                    LF_PSD_TRY(d.u32_run(3));
                    LF_PSD_LET(std::uint32_t guides, d.u32());
                    for (std::uint32_t g = 0; g < guides && d.in.remaining() >= 5; ++g) {
                        LF_PSD_TRY(done(d.u32()));
                        LF_PSD_TRY(done(d.copy_byte()));
                    }
                    return {};
                }
                case 1037:
                case 1049: return done(d.u32());
                case 1057:
                    LF_PSD_TRY(done(d.u32()));
                    LF_PSD_TRY(done(d.copy_byte()));
                    LF_PSD_TRY(d.unicode_string());
                    LF_PSD_TRY(d.unicode_string());
                    return done(d.u32());
                case 1069:
                    LF_PSD_TRY(done(d.u16()));
                    d.all_u32();
                    return {};
                case 1025: convert_path_records(d); return {};
                case 2999:
                    // The clipping path: its name, then the flatness as 16.16 fixed point.
                    LF_PSD_TRY(d.pascal_string(1));
                    if (d.in.remaining() >= 2) LF_PSD_TRY(done(d.u16()));
                    return {};
                default:
                    if (id >= 2000 && id <= 2997) convert_path_records(d);
                    return {};
            }
        }));
        if (size % 2 == 1 && c.in.remaining() > 0) LF_PSD_TRY(done(c.copy_byte()));
    }
    return ConvertedBytes{std::move(c.out), std::move(c.notes)};
}

}  // namespace lf::psd
