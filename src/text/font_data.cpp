#include "text/font_data.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_IDS_H

#include <hb-ot.h>
#include <hb.h>

#include "core/saturate.h"
#include "core/utf8.h"

namespace lf::text {

namespace {
std::uint64_t next_blob_id() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1) + 1;
}
}  // namespace

FontBlob make_font_blob(std::vector<std::uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    FontBlob b;
    b.id = next_blob_id();
    b.data = std::span<const std::uint8_t>(owned->data(), owned->size());
    b.keeper = std::move(owned);
    return b;
}

FontBlob static_font_blob(std::span<const std::uint8_t> bytes) {
    FontBlob b;
    b.id = next_blob_id();
    b.data = bytes;
    return b;
}

std::optional<FontBlob> map_font_file(const std::string& path) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (blob == nullptr) return std::nullopt;
    unsigned len = 0;
    const char* data = hb_blob_get_data(blob, &len);
    if (data == nullptr || len == 0) {
        hb_blob_destroy(blob);
        return std::nullopt;
    }
    FontBlob b;
    b.id = next_blob_id();
    b.data = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), len);
    b.keeper = std::shared_ptr<const void>(blob, [](const void* p) { hb_blob_destroy(static_cast<hb_blob_t*>(const_cast<void*>(p))); });
    return b;
}

namespace {

void read_metrics(hb_font_t* font, FontMetrics& m) {
    hb_face_t* face = hb_font_get_face(font);
    m.units_per_em = static_cast<float>(std::max(1u, hb_face_get_upem(face)));
    hb_position_t v = 0;
    const auto get = [&](hb_ot_metrics_tag_t tag) {
        hb_ot_metrics_get_position_with_fallback(font, tag, &v);
        return static_cast<float>(v);
    };
    m.ascent = get(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    m.descent = get(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    m.underline_offset = get(HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
    m.underline_thickness = get(HB_OT_METRICS_TAG_UNDERLINE_SIZE);
    m.strikeout_offset = get(HB_OT_METRICS_TAG_STRIKEOUT_OFFSET);
    m.strikeout_thickness = get(HB_OT_METRICS_TAG_STRIKEOUT_SIZE);
    m.cap_height.reset();
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &v) && v != 0) m.cap_height = static_cast<float>(v);
}

struct DrawSink {
    std::vector<OutlineElement>* out;
    float scale;
};

void push(DrawSink* s, std::uint32_t tag, std::initializer_list<float> v) {
    OutlineElement e;
    e.tag = tag;
    std::size_t i = 0;
    for (float f : v) e.c[i++] = f * s->scale;
    s->out->push_back(e);
}

hb_draw_funcs_t* draw_funcs() {
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(
            f, [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
                push(static_cast<DrawSink*>(d), 0, {x, y});
            }, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(
            f, [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
                push(static_cast<DrawSink*>(d), 1, {x, y});
            }, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(
            f, [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
                push(static_cast<DrawSink*>(d), 2, {cx, cy, x, y});
            }, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(
            f, [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
                  float y, void*) { push(static_cast<DrawSink*>(d), 3, {c1x, c1y, c2x, c2y, x, y}); },
            nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(
            f, [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, void*) { push(static_cast<DrawSink*>(d), 4, {}); },
            nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

std::string utf16be_to_utf8(const unsigned char* p, std::size_t n) {
    std::u16string units(n / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) units[k] = static_cast<char16_t>((p[2 * k] << 8) | p[2 * k + 1]);
    return utf16_to_utf8(units);
}

}  // namespace

FontHandle::~FontHandle() {
    if (hb_font_ != nullptr) hb_font_destroy(hb_font_);
    if (hb_face_ != nullptr) hb_face_destroy(hb_face_);
    if (face_ != nullptr) FT_Done_Face(face_);
    if (lib_ != nullptr) FT_Done_FreeType(lib_);
}

std::unique_ptr<FontHandle> FontHandle::open(const FontBlob& blob, std::uint32_t index) {
    if (blob.empty() || index > 0xFFFF) return nullptr;
    std::unique_ptr<FontHandle> h(new FontHandle());
    h->blob_ = blob;
    h->index_ = index;
    if (FT_Init_FreeType(&h->lib_) != 0) {
        h->lib_ = nullptr;
        return nullptr;
    }
    const auto bytes = blob.data;
    if (FT_New_Memory_Face(h->lib_, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(index),
                           &h->face_) != 0) {
        h->face_ = nullptr;
        return nullptr;
    }
    if (!FT_IS_SFNT(h->face_) || h->face_->num_glyphs <= 0) return nullptr;
    hb_blob_t* hb_blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    h->hb_face_ = hb_face_create(hb_blob, index);
    hb_blob_destroy(hb_blob);
    if (hb_face_get_glyph_count(h->hb_face_) == 0) return nullptr;
    h->hb_font_ = hb_font_create(h->hb_face_);
    const int upem = static_cast<int>(hb_face_get_upem(h->hb_face_));
    hb_font_set_scale(h->hb_font_, upem, upem);
    read_metrics(h->hb_font_, h->metrics_);
    return h;
}

void FontHandle::set_coords(std::span<const std::int16_t> coords) {
    if (std::equal(coords.begin(), coords.end(), coords_.begin(), coords_.end())) return;
    coords_.assign(coords.begin(), coords.end());
    std::vector<int> hb_coords(coords.begin(), coords.end());
    hb_font_set_var_coords_normalized(hb_font_, hb_coords.data(), static_cast<unsigned>(hb_coords.size()));
    if (FT_HAS_MULTIPLE_MASTERS(face_)) {
        std::vector<FT_Fixed> ft_coords;
        for (auto c : coords) ft_coords.push_back(static_cast<FT_Fixed>(c) * 4);
        FT_Set_Var_Blend_Coordinates(face_, static_cast<FT_UInt>(ft_coords.size()),
                                     ft_coords.empty() ? nullptr : ft_coords.data());
        char_size_ = 0;
    }
    read_metrics(hb_font_, metrics_);
}

std::vector<std::int16_t> FontHandle::normalize_variations(
    std::span<const std::pair<std::array<char, 4>, float>> values) const {
    const unsigned axes = hb_ot_var_get_axis_count(hb_face_);
    if (axes == 0 || values.empty()) return {};
    std::vector<hb_variation_t> vars;
    for (const auto& [tag, value] : values) {
        if (!std::isfinite(value)) continue;
        vars.push_back({HB_TAG(tag[0], tag[1], tag[2], tag[3]), value});
    }
    std::vector<int> coords(axes, 0);
    hb_ot_var_normalize_variations(hb_face_, vars.data(), static_cast<unsigned>(vars.size()), coords.data(), axes);
    std::vector<std::int16_t> out;
    bool any = false;
    for (int c : coords) {
        out.push_back(static_cast<std::int16_t>(std::clamp(c, -16384, 16384)));
        any = any || c != 0;
    }
    if (!any) out.clear();
    return out;
}

std::uint32_t FontHandle::glyph_index(char32_t c) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(hb_font_, c, &g) ? g : 0;
}

namespace {
float face_weight(FT_Face face_) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 == nullptr || os2->version == 0xFFFF || os2->usWeightClass == 0) {
        return (face_->style_flags & FT_STYLE_FLAG_BOLD) ? 700.0f : 400.0f;
    }
    return static_cast<float>(os2->usWeightClass);
}

bool face_italic(FT_Face face_) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->fsSelection & (1u | 512u)) != 0) return true;
    return (face_->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

std::optional<std::string> face_name(FT_Face face_, std::uint16_t id) {
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face_);
    int best_rank = 100;
    std::optional<std::string> best;
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face_, i, &n) != 0 || n.name_id != id) continue;
        int rank = 100;
        const bool unicode = (n.platform_id == TT_PLATFORM_MICROSOFT && (n.encoding_id == 1 || n.encoding_id == 10)) ||
                             n.platform_id == TT_PLATFORM_APPLE_UNICODE;
        if (n.platform_id == TT_PLATFORM_MICROSOFT && unicode && n.language_id == 0x409) rank = 0;
        else if (n.platform_id == TT_PLATFORM_MICROSOFT && unicode) rank = 1;
        else if (n.platform_id == TT_PLATFORM_APPLE_UNICODE) rank = 2;
        else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == 0 && n.language_id == 0) rank = 3;
        if (rank >= best_rank) continue;
        best_rank = rank;
        if (rank <= 2) {
            best = utf16be_to_utf8(n.string, n.string_len);
        } else {
            std::string s;
            for (FT_UInt k = 0; k < n.string_len; ++k) {
                const unsigned char c = n.string[k];
                if (c < 0x80) s.push_back(static_cast<char>(c));
                else {
                    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
                    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                }
            }
            best = s;
        }
    }
    return best;
}

}  // namespace

float FontHandle::weight() const { return face_weight(face_); }
bool FontHandle::italic() const { return face_italic(face_); }
std::optional<std::string> FontHandle::name(std::uint16_t id) const { return face_name(face_, id); }

std::vector<FaceDescription> describe_font(const FontBlob& blob) {
    std::vector<FaceDescription> out;
    if (blob.empty()) return out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return out;
    const auto bytes = blob.data;
    FT_Face face = nullptr;
    FT_Long count = 0;
    if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), -1, &face) == 0) {
        count = face->num_faces;
        FT_Done_Face(face);
    }
    for (FT_Long i = 0; i < count && i < 0x10000; ++i) {
        if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), i, &face) != 0) continue;
        if (FT_IS_SFNT(face) && face->num_glyphs > 0) {
            FaceDescription d;
            d.index = static_cast<std::uint32_t>(i);
            auto fam = face_name(face, 16);
            if (!fam || fam->empty()) fam = face_name(face, 1);
            if (fam && !fam->empty()) {
                d.family = *fam;
                d.postscript_name = face_name(face, 6);
                d.weight = face_weight(face);
                d.italic = face_italic(face);
                FT_MM_Var* mm = nullptr;
                if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &mm) == 0) {
                    for (FT_UInt a = 0; a < mm->num_axis; ++a) {
                        const auto& ax = mm->axis[a];
                        const auto t = ax.tag;
                        AxisInfo info;
                        info.tag = {static_cast<char>(t >> 24), static_cast<char>(t >> 16), static_cast<char>(t >> 8),
                                    static_cast<char>(t)};
                        info.min = static_cast<float>(ax.minimum) / 65536.0f;
                        info.def = static_cast<float>(ax.def) / 65536.0f;
                        info.max = static_cast<float>(ax.maximum) / 65536.0f;
                        d.axes.push_back(std::move(info));
                    }
                    FT_Done_MM_Var(lib, mm);
                }
                out.push_back(std::move(d));
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

std::vector<std::uint8_t> FontHandle::table(std::uint32_t tag) const {
    FT_ULong len = 0;
    if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &len) != 0 || len == 0) return {};
    std::vector<std::uint8_t> out(len);
    if (FT_Load_Sfnt_Table(face_, tag, 0, out.data(), &len) != 0) return {};
    return out;
}

bool FontHandle::outline(std::uint32_t glyph, std::vector<OutlineElement>& out) const {
    out.clear();
    if (glyph >= hb_face_get_glyph_count(hb_face_)) return false;
    DrawSink sink{&out, 1.0f};
    hb_font_get_glyph_shape(hb_font_, glyph, draw_funcs(), &sink);
    return !out.empty();
}

namespace {

struct FtSink {
    std::vector<OutlineElement>* out;
    bool open = false;
};

float px(FT_Pos v) { return static_cast<float>(v) / 64.0f; }

}  // namespace

bool FontHandle::hinted_outline(std::uint32_t glyph, float pixels, int mode, std::vector<OutlineElement>& out) {
    out.clear();
    if (!(pixels > 0) || !std::isfinite(pixels)) return false;
    const FT_F26Dot6 size = std::max<FT_F26Dot6>(1, saturating_round<FT_F26Dot6>(pixels * 64.0f));
    // Setting a size runs the font's size program: only when it changes.
    if (size != char_size_) {
        char_size_ = 0;
        if (FT_Set_Char_Size(face_, 0, size, 72, 72) != 0) return false;
        char_size_ = size;
    }
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (mode == 1 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face_, glyph, flags) != 0) return false;
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* u) {
        auto* s = static_cast<FtSink*>(u);
        if (s->open) s->out->push_back({4, {}});
        s->out->push_back({0, {px(to->x), px(to->y)}});
        s->open = true;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        static_cast<FtSink*>(u)->out->push_back({1, {px(to->x), px(to->y)}});
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
        static_cast<FtSink*>(u)->out->push_back({2, {px(c->x), px(c->y), px(to->x), px(to->y)}});
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        static_cast<FtSink*>(u)->out->push_back({3, {px(c1->x), px(c1->y), px(c2->x), px(c2->y), px(to->x), px(to->y)}});
        return 0;
    };
    FtSink sink{&out};
    if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &sink) != 0) {
        out.clear();
        return false;
    }
    if (sink.open) out.push_back({4, {}});
    return true;
}

std::optional<float> FontHandle::glyph_top(std::uint32_t glyph) const {
    hb_glyph_extents_t e{};
    if (!hb_font_get_glyph_extents(hb_font_, glyph, &e)) return std::nullopt;
    if (e.width == 0 && e.height == 0) return std::nullopt;
    return static_cast<float>(e.y_bearing);
}

}  // namespace lf::text
