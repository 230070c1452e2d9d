#include "text/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

#include <fribidi.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include "core/panic.h"
#include "core/utf8.h"
#include "text/font_match.h"
#include "text/optical_kern_measure.h"
#include "text/run_properties.h"
#include "text/vertical.h"
#include "text/words.h"

namespace lf::text {

std::vector<std::pair<std::uint64_t, std::uint64_t>> paragraph_ranges(std::string_view text) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    std::uint64_t start = 0;
    for (std::uint64_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            out.emplace_back(start, i + 1);
            start = i + 1;
        } else if (text[i] == '\r') {
            const std::uint64_t end = (i + 1 < text.size() && text[i + 1] == '\n') ? i + 2 : i + 1;
            out.emplace_back(start, end);
            start = end;
            i = end - 1;
        }
    }
    out.emplace_back(start, text.size());
    return out;
}

namespace {

constexpr float kSyntheticSkew = 14.0f;

// ---- characters --------------------------------------------------------------------

struct Char {
    std::uint32_t off = 0;
    std::uint32_t len = 0;
    char32_t cp = 0;
};

std::vector<Char> decode(std::string_view s) {
    std::vector<Char> out;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(s.size());
    while (i < n) {
        const auto start = i;
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        if (c < 0) c = 0xFFFD;
        out.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start), static_cast<char32_t>(c)});
    }
    return out;
}

bool is_space_char(char32_t c) { return c == 0x20 || c == 0xA0; }

// Characters that take the font of their neighbour rather than choosing one.
bool follows_neighbour_font(char32_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    if (c < 0x7F) return false;
    const auto cat = u_charType(static_cast<UChar32>(c));
    if (cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_COMBINING_SPACING_MARK) return true;
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_VARIATION_SELECTOR);
}

// AllCaps: the upper-case form when it keeps the byte length.
std::string upper_same_length(char32_t c, std::uint32_t len) {
    std::string out = full_upper_case(c);
    if (out.size() != len) {
        out.clear();
        append_utf8(out, c);
    }
    return out;
}

// ---- shaped items ----------------------------------------------------------------

struct ShapedGlyph {
    std::uint32_t id = 0;
    float dx = 0, dy = 0, adv = 0;  // pixels, y down
    bool hidden = false;            // a line break: no glyph is placed
};

struct ShapedCluster {
    std::uint32_t start = 0, end = 0;  // paragraph-text bytes
    std::uint32_t g0 = 0, g1 = 0;      // glyphs (buffer order)
    float adv = 0;
    bool space = false;    // first character U+0020 or U+00A0
    bool newline = false;  // a line feed
    bool breaker = false;  // holds - / U+2010 U+2013 U+2014
    char32_t first = 0;
};

struct Item {
    std::uint32_t start = 0, end = 0;
    std::uint8_t level = 0;
    std::uint32_t style = 0;
    VerticalClass vclass = VerticalClass::Sideways;
    const FontFace* face = nullptr;
    FontHandle* font = nullptr;
    float size = 1;
    float skew = 0;
    bool embolden = false;
    std::vector<std::int16_t> coords;
    std::vector<ShapedGlyph> glyphs;      // visual (buffer) order
    std::vector<ShapedCluster> clusters;  // logical order
    float ascent = 0, descent = 0;
    bool rtl() const { return (level & 1) != 0; }
};

struct StyleInfo {
    doc::CharStyle style;
    RunStyleProperties props;
    std::vector<const FontFamily*> stack;
    std::vector<hb_feature_t> features;
    std::vector<std::pair<std::array<char, 4>, float>> variations;
    hb_language_t language = HB_LANGUAGE_INVALID;
};

// Scratch space reused from paragraph to paragraph and call to call (the
// buffers keep their capacity; nothing in them outlives a paragraph).
struct ShapingContext {
    hb_buffer_t* buffer = hb_buffer_create();
    std::unique_ptr<icu::BreakIterator> breaker;
    std::vector<FriBidiChar> cps;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<hb_script_t> scripts;
    std::vector<std::uint8_t> common;
    std::vector<std::uint32_t> style_of;
    ~ShapingContext() { hb_buffer_destroy(buffer); }
};

ShapingContext& context() {
    thread_local ShapingContext ctx;
    if (!ctx.breaker) {
        UErrorCode status = U_ZERO_ERROR;
        ctx.breaker.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) ctx.breaker.reset();
    }
    return ctx;
}

const FontFace* nearest_face(const FontFamily& fam, std::uint16_t weight, bool italic) {
    const FontFace* best = nullptr;
    double best_score = 0;
    for (const auto& f : fam.faces) {
        const double score = std::fabs(static_cast<double>(f.weight) - weight) + (f.italic != italic ? 10000.0 : 0.0);
        if (best == nullptr || score < best_score) {
            best = &f;
            best_score = score;
        }
    }
    return best;
}

struct FaceChoice {
    const FontFace* face = nullptr;
    FontHandle* font = nullptr;
};

// ---- a shaped paragraph ---------------------------------------------------------------

struct Paragraph {
    std::string text;        // the shaped text (direction mark, caps, soft breaks)
    std::uint32_t mark = 0;  // p: 0 or 3
    std::uint64_t start = 0, trimmed_end = 0;
    std::vector<Item> items;  // logical order
    std::vector<bool> break_ok;  // per byte: a line may start here (ICU)
};

class Shaper {
public:
    Shaper(FontLibrary& lib, const std::vector<StyleInfo>& styles, const std::vector<std::uint64_t>& run_starts,
           bool vertical)
        : lib_(lib), styles_(styles), run_starts_(run_starts), vertical_(vertical) {}

    std::uint32_t run_at(std::uint64_t off) const {
        const auto it = std::upper_bound(run_starts_.begin(), run_starts_.end(), off);
        return it == run_starts_.begin() ? 0 : static_cast<std::uint32_t>(it - run_starts_.begin() - 1);
    }

    // Open faces were closed: forget the choices that point at them.
    void forget_faces() {
        cache_.clear();
        ascii_.clear();
    }

    FaceChoice choose(std::uint32_t style, char32_t cp) {
        if (cp < 128) {
            // ASCII choices of a style sit in a small table.
            if (ascii_.size() <= style) ascii_.resize(style + 1);
            auto& table = ascii_[style];
            if (!table[cp].known) table[cp] = {choose_uncached(style, cp), true};
            return table[cp].choice;
        }
        return choose_uncached(style, cp);
    }

    FaceChoice choose_uncached(std::uint32_t style, char32_t cp) {
        const auto key = (static_cast<std::uint64_t>(style) << 32) | cp;
        if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
        const auto& info = styles_[style];
        FaceChoice first;
        FaceChoice chosen;
        for (const auto* fam : info.stack) {
            const auto* face = nearest_face(*fam, info.props.font_weight, info.props.italic);
            if (face == nullptr) continue;
            FontHandle* h = lib_.open_face(*face);
            if (h == nullptr) continue;
            if (first.font == nullptr) first = {face, h};
            if (h->glyph_index(cp) != 0) {
                chosen = {face, h};
                break;
            }
        }
        if (chosen.font == nullptr) chosen = first;
        cache_.emplace(key, chosen);
        return chosen;
    }

    void shape(Paragraph& para) {
        const auto chars = decode(para.text);
        const std::size_t n = chars.size();
        if (n == 0) return;
        // Bidi levels.
        auto& ctx = context();
        auto& cps = ctx.cps;
        auto& types = ctx.types;
        auto& brackets = ctx.brackets;
        auto& levels = ctx.levels;
        cps.resize(n);
        for (std::size_t i = 0; i < n; ++i) cps[i] = chars[i].cp;
        types.resize(n);
        brackets.resize(n);
        levels.assign(n, 0);
        fribidi_get_bidi_types(cps.data(), static_cast<FriBidiStrIndex>(n), types.data());
        fribidi_get_bracket_types(cps.data(), static_cast<FriBidiStrIndex>(n), types.data(), brackets.data());
        FriBidiParType base = FRIBIDI_PAR_ON;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), static_cast<FriBidiStrIndex>(n), &base,
                                                levels.data()) == 0) {
            std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
        }
        // Scripts, with common and inherited characters joining their neighbours.
        hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
        auto& scripts = ctx.scripts;
        auto& common = ctx.common;
        scripts.resize(n);
        common.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const char32_t c = chars[i].cp;
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            scripts[i] = letter ? HB_SCRIPT_LATIN : c < 0x80 ? HB_SCRIPT_COMMON : hb_unicode_script(ufuncs, c);
            common[i] = scripts[i] == HB_SCRIPT_COMMON;
        }
        const auto weak = [](hb_script_t s) {
            return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
        };
        hb_script_t last = HB_SCRIPT_INVALID;
        for (std::size_t i = 0; i < n; ++i) {
            if (weak(scripts[i])) {
                if (last != HB_SCRIPT_INVALID) scripts[i] = last;
            } else {
                last = scripts[i];
            }
        }
        last = HB_SCRIPT_INVALID;
        for (std::size_t i = n; i-- > 0;) {
            if (!weak(scripts[i])) last = scripts[i];
            else if (last != HB_SCRIPT_INVALID) scripts[i] = last;
        }
        for (auto& s : scripts)
            if (weak(s)) s = HB_SCRIPT_COMMON;
        // Styles and fonts.
        auto& style_of = ctx.style_of;
        style_of.resize(n);
        std::vector<FaceChoice> font_of(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto off = chars[i].off < para.mark ? 0 : chars[i].off - para.mark;
            style_of[i] = run_at(para.start + off);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const char32_t c = chars[i].cp;
            if (follows_neighbour_font(c)) continue;
            if (i > 0 && font_of[i - 1].font != nullptr && style_of[i - 1] == style_of[i] &&
                common[i] && font_of[i - 1].font->glyph_index(c) != 0) {
                font_of[i] = font_of[i - 1];
                continue;
            }
            font_of[i] = choose(style_of[i], c);
        }
        for (std::size_t i = 0; i < n; ++i)
            if (font_of[i].font == nullptr && i > 0 && style_of[i - 1] == style_of[i]) font_of[i] = font_of[i - 1];
        for (std::size_t i = n; i-- > 0;)
            if (font_of[i].font == nullptr && i + 1 < n && style_of[i + 1] == style_of[i]) font_of[i] = font_of[i + 1];
        for (std::size_t i = 0; i < n; ++i)
            if (font_of[i].font == nullptr) font_of[i] = choose(style_of[i], chars[i].cp);
        // Orientation classes of vertical text.
        std::vector<VerticalClass> vclass(n, VerticalClass::Sideways);
        if (vertical_)
            for (std::size_t k = 0; k < n; ++k) vclass[k] = vertical_class_of(chars[k].cp);
        // Items: maximal stretches of one style, level, script, face and class.
        std::size_t i = 0;
        while (i < n) {
            std::size_t j = i + 1;
            while (j < n && style_of[j] == style_of[i] && levels[j] == levels[i] && scripts[j] == scripts[i] &&
                   font_of[j].face == font_of[i].face && vclass[j] == vclass[i])
                ++j;
            Item item;
            item.start = chars[i].off;
            item.end = j < n ? chars[j].off : static_cast<std::uint32_t>(para.text.size());
            item.level = static_cast<std::uint8_t>(levels[i]);
            item.style = style_of[i];
            item.vclass = vclass[i];
            item.face = font_of[i].face;
            item.font = font_of[i].font;
            shape_item(para, item, scripts[i]);
            para.items.push_back(std::move(item));
            i = j;
        }
    }

private:
    void shape_item(const Paragraph& para, Item& item, hb_script_t script) {
        const auto& info = styles_[item.style];
        item.size = info.props.font_size;
        if (item.face != nullptr) {
            item.skew = (info.props.italic && !item.face->italic) ? kSyntheticSkew : 0.0f;
            item.embolden = info.props.font_weight >= 600 && item.face->weight <= 500;
        }
        auto& ctx = context();
        hb_buffer_t* buf = ctx.buffer;
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf8(buf, para.text.data(), static_cast<int>(para.text.size()), item.start,
                           static_cast<int>(item.end - item.start));
        hb_buffer_set_direction(buf, item.rtl() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, script);
        if (info.language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buf, info.language);
        FontHandle* font = item.font;
        if (font == nullptr) {
            // No face at all: every character is an empty cluster.
            for (const auto& c : decode(std::string_view(para.text).substr(item.start, item.end - item.start))) {
                ShapedCluster sc;
                sc.start = item.start + c.off;
                sc.end = sc.start + c.len;
                sc.first = c.cp;
                sc.space = is_space_char(c.cp);
                sc.newline = c.cp == '\n';
                item.clusters.push_back(sc);
            }
            return;
        }
        item.coords = font->normalize_variations(info.variations);
        font->set_coords(item.coords);
        if (item.vclass == VerticalClass::Sideways) {
            hb_shape(font->hb(), buf, info.features.data(), static_cast<unsigned>(info.features.size()));
        } else {
            // Upright and alternate characters ask for the font's vertical forms.
            auto features = info.features;
            features.push_back({HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
            hb_shape(font->hb(), buf, features.data(), static_cast<unsigned>(features.size()));
        }
        unsigned count = 0;
        const hb_glyph_info_t* gi = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* gp = hb_buffer_get_glyph_positions(buf, &count);
        const float k = item.size / font->metrics().units_per_em;
        item.ascent = font->metrics().ascent * k;
        item.descent = -font->metrics().descent * k;
        item.glyphs.resize(count);
        for (unsigned g = 0; g < count; ++g) {
            item.glyphs[g] = {gi[g].codepoint, static_cast<float>(gp[g].x_offset) * k,
                              -static_cast<float>(gp[g].y_offset) * k, static_cast<float>(gp[g].x_advance) * k};
        }
        // Clusters in buffer order, then logical.
        std::vector<ShapedCluster> vis;
        vis.reserve(count);
        for (unsigned g = 0; g < count;) {
            unsigned h = g + 1;
            while (h < count && gi[h].cluster == gi[g].cluster) ++h;
            ShapedCluster c;
            c.start = gi[g].cluster;
            c.g0 = g;
            c.g1 = h;
            for (unsigned x = g; x < h; ++x) c.adv += item.glyphs[x].adv;
            vis.push_back(c);
            g = h;
        }
        if (item.rtl()) std::reverse(vis.begin(), vis.end());
        for (std::size_t c = 0; c < vis.size(); ++c) {
            vis[c].end = c + 1 < vis.size() ? vis[c + 1].start : item.end;
            const char* text = para.text.data();
            const auto cend = static_cast<std::int32_t>(vis[c].end);
            bool first_char = true;
            for (auto at = static_cast<std::int32_t>(vis[c].start); at < cend;) {
                UChar32 cp;
                U8_NEXT(text, at, cend, cp);
                const Char ch{0, 0, cp < 0 ? 0xFFFD : static_cast<char32_t>(cp)};
                if (first_char) {
                    vis[c].first = ch.cp;
                    vis[c].space = is_space_char(ch.cp);
                    first_char = false;
                }
                if (ch.cp == '\n') {
                    vis[c].newline = true;
                    // A line break draws nothing and takes no room.
                    for (auto g = vis[c].g0; g < vis[c].g1; ++g) item.glyphs[g] = {0, 0, 0, 0, true};
                    vis[c].adv = 0;
                }
                if (ch.cp == '-' || ch.cp == '/' || ch.cp == 0x2010 || ch.cp == 0x2013 || ch.cp == 0x2014)
                    vis[c].breaker = true;
            }
            // Letter spacing after every cluster.
            if (info.props.letter_spacing != 0 && !vis[c].newline && vis[c].g1 > vis[c].g0 && std::isfinite(info.props.letter_spacing)) {
                item.glyphs[vis[c].g1 - 1].adv += info.props.letter_spacing;
                vis[c].adv += info.props.letter_spacing;
            }
        }
        item.clusters = std::move(vis);
    }

    FontLibrary& lib_;
    const std::vector<StyleInfo>& styles_;
    const std::vector<std::uint64_t>& run_starts_;
    bool vertical_ = false;
    std::unordered_map<std::uint64_t, FaceChoice> cache_;
    struct AsciiChoice {
        FaceChoice choice;
        bool known = false;
    };
    std::vector<std::array<AsciiChoice, 128>> ascii_;
};

// ---- lines -----------------------------------------------------------------------------

struct FlatCluster {
    std::uint32_t item = 0;
    std::uint32_t cluster = 0;
};

struct Piece {
    std::uint32_t item = 0;
    std::vector<std::uint32_t> clusters;  // visual order
    float offset = 0;                     // along the line, alignment included
    float advance = 0;
};

struct PLine {
    std::size_t f0 = 0, f1 = 0;  // flat cluster range
    bool newline_end = false;
    bool last = false;
    float w = 0;  // content advance without trailing white space
    float o = 0;  // alignment offset
    float ascent = 0, descent = 0;
    std::vector<Piece> pieces;                  // visual order
    std::map<std::pair<std::uint32_t, std::uint32_t>, float> extra;  // justification per cluster
};

class Breaker {
public:
    Breaker(const Paragraph& para) : para_(para) {
        for (std::uint32_t i = 0; i < para.items.size(); ++i)
            for (std::uint32_t c = 0; c < para.items[i].clusters.size(); ++c) flat_.push_back({i, c});
    }

    const ShapedCluster& cl(std::size_t f) const { return para_.items[flat_[f].item].clusters[flat_[f].cluster]; }
    std::size_t size() const { return flat_.size(); }
    const std::vector<FlatCluster>& flat() const { return flat_; }

    bool opportunity(std::size_t f) const {
        const auto off = cl(f).start;
        return off < para_.break_ok.size() && para_.break_ok[off];
    }

    // One line from flat cluster `start` with a maximum advance (infinite: only line feeds break).
    std::size_t next(std::size_t start, float max_advance, bool& newline) const {
        newline = false;
        float width = 0, content = 0;
        std::size_t last_opp = 0;
        for (std::size_t k = start; k < flat_.size(); ++k) {
            const auto& c = cl(k);
            if (k > start && opportunity(k)) {
                if (content > max_advance) return last_opp > start ? last_opp : k;
                last_opp = k;
            }
            if (c.newline) {
                if (content > max_advance && last_opp > start) return last_opp;
                newline = true;
                return k + 1;
            }
            width += c.adv;
            if (!c.space) content = width;
        }
        if (content > max_advance && last_opp > start) return last_opp;
        return flat_.size();
    }

private:
    const Paragraph& para_;
    std::vector<FlatCluster> flat_;
};

void build_pieces(const Paragraph& para, const Breaker& br, PLine& line) {
    line.pieces.clear();
    for (std::size_t f = line.f0; f < line.f1; ++f) {
        const auto& fc = br.flat()[f];
        if (line.pieces.empty() || line.pieces.back().item != fc.item) line.pieces.push_back({fc.item, {}, 0, 0});
        line.pieces.back().clusters.push_back(fc.cluster);
    }
    // Content width: trailing white space (spaces, line feeds) does not count.
    std::size_t content_end = line.f0;
    float total = 0, content = 0;
    for (std::size_t f = line.f0; f < line.f1; ++f) {
        const auto& c = br.cl(f);
        total += c.adv;
        if (!c.space && !c.newline) {
            content = total;
            content_end = f + 1;
        }
    }
    (void)content_end;
    line.w = content;
    // Visual order of the pieces (rule L2 over their levels).
    std::uint8_t max_level = 0, min_odd = 255;
    for (const auto& p : line.pieces) {
        const auto lv = para.items[p.item].level;
        max_level = std::max(max_level, lv);
        if (lv & 1) min_odd = std::min(min_odd, lv);
    }
    if (min_odd != 255) {
        for (int lv = max_level; lv >= min_odd; --lv) {
            std::size_t i = 0;
            while (i < line.pieces.size()) {
                if (para.items[line.pieces[i].item].level < lv) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < line.pieces.size() && para.items[line.pieces[j].item].level >= lv) ++j;
                std::reverse(line.pieces.begin() + static_cast<std::ptrdiff_t>(i),
                             line.pieces.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            }
        }
    }
    for (auto& p : line.pieces)
        if (para.items[p.item].rtl()) std::reverse(p.clusters.begin(), p.clusters.end());
    line.ascent = line.descent = 0;
    for (const auto& p : line.pieces) {
        const auto& it = para.items[p.item];
        line.ascent = std::max(line.ascent, it.ascent);
        line.descent = std::max(line.descent, it.descent);
    }
}

void align_line(const Paragraph& para, PLine& line, bool box, float width, float indent,
                doc::ParagraphAlignment align) {
    line.o = indent;
    if (box) {
        const float free = width - indent - line.w;
        using A = doc::ParagraphAlignment;
        if (free > 0) {
            if (align == A::Center) line.o += free / 2;
            else if (align == A::Right) line.o += free;
            else if ((align == A::JustifyLeft || align == A::JustifyCenter || align == A::JustifyRight ||
                      align == A::JustifyAll) &&
                     !line.last && !line.newline_end) {
                // Share the free space over the spaces before the trailing white space.
                std::vector<std::pair<std::uint32_t, std::uint32_t>> spaces;
                std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
                for (const auto& p : line.pieces) {
                    const auto& it = para.items[p.item];
                    std::vector<std::uint32_t> logical = p.clusters;
                    if (it.rtl()) std::reverse(logical.begin(), logical.end());
                    for (auto c : logical) order.emplace_back(p.item, c);
                }
                // Logical order of the line to find trailing spaces.
                std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
                    return para.items[a.first].clusters[a.second].start < para.items[b.first].clusters[b.second].start;
                });
                std::size_t end = order.size();
                while (end > 0) {
                    const auto& c = para.items[order[end - 1].first].clusters[order[end - 1].second];
                    if (!c.space && !c.newline) break;
                    --end;
                }
                for (std::size_t i = 0; i < end; ++i)
                    if (para.items[order[i].first].clusters[order[i].second].space) spaces.push_back(order[i]);
                if (!spaces.empty()) {
                    const float each = free / static_cast<float>(spaces.size());
                    for (const auto& s : spaces) line.extra[s] = each;
                    line.w += free;
                }
            }
        }
    }
    float x = line.o;
    for (auto& p : line.pieces) {
        p.offset = x;
        p.advance = 0;
        for (auto c : p.clusters) {
            p.advance += para.items[p.item].clusters[c].adv;
            if (const auto it = line.extra.find({p.item, c}); it != line.extra.end()) p.advance += it->second;
        }
        x += p.advance;
    }
}

float extra_of(const PLine& line, std::uint32_t item, std::uint32_t c) {
    const auto it = line.extra.find({item, c});
    return it == line.extra.end() ? 0.0f : it->second;
}

// ---- the layout ---------------------------------------------------------------------

struct KernCluster {
    const Item* item = nullptr;
    const ShapedCluster* cluster = nullptr;
    std::uint32_t style = 0;
    bool skip = false;
};

float first_line_offset(Item& it) {
    if (it.font == nullptr) return 0;
    const float k = it.size / it.font->metrics().units_per_em;
    it.font->set_coords(it.coords);
    const auto d = it.font->glyph_index('d');
    if (d != 0) {
        if (const auto top = it.font->glyph_top(d)) return *top * k;
    }
    if (it.font->metrics().cap_height) return *it.font->metrics().cap_height * k;
    return 0.75f * it.font->metrics().ascent * k;
}


// ---- vertical columns ----------------------------------------------------------------

char32_t first_char(std::string_view s) {
    if (s.empty()) return 0;
    std::int32_t i = 0;
    UChar32 c;
    U8_NEXT(s.data(), i, static_cast<std::int32_t>(s.size()), c);
    return c < 0 ? 0 : static_cast<char32_t>(c);
}

char32_t last_char(std::string_view s) {
    if (s.empty()) return 0;
    auto i = static_cast<std::int32_t>(s.size());
    UChar32 c;
    U8_PREV(s.data(), 0, i, c);
    return c < 0 ? 0 : static_cast<char32_t>(c);
}

// Adjacent closing and opening CJK punctuation in a column take half an em less.
void compress_cjk_punctuation(TextLayout& out, std::string_view text, std::size_t first_cluster, std::size_t first_glyph,
                              float& D) {
    const std::size_t n = out.clusters.size() - first_cluster;
    if (n < 2) return;
    std::vector<float> before(n, 0.0f);
    float total = 0;
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const auto& a = out.clusters[first_cluster + j];
        const auto& b = out.clusters[first_cluster + j + 1];
        float r = 0;
        if (!a.rtl && !b.rtl) {
            const char32_t p = last_char(text.substr(a.text_start, a.text_end - a.text_start));
            const char32_t q = first_char(text.substr(b.text_start, b.text_end - b.text_start));
            if (is_cjk_closing(p) && (is_cjk_closing(q) || is_cjk_opening(q))) r = a.advance / 2;
            else if (is_cjk_opening(p) && is_cjk_opening(q)) r = b.advance / 2;
        }
        total += r;
        before[j + 1] = total;
    }
    if (!(total > 0)) return;
    std::vector<float> starts;
    for (std::size_t c = 0; c < n; ++c) starts.push_back(out.clusters[first_cluster + c].x);
    for (std::size_t c = 0; c < n; ++c) out.clusters[first_cluster + c].x -= before[c];
    for (std::size_t g = first_glyph; g < out.glyphs.size(); ++g) {
        std::size_t m = 0;
        for (std::size_t c = 0; c < n; ++c)
            if (starts[c] <= out.glyphs[g].x + 0.001f) m = c;
        out.glyphs[g].x -= before[m];
    }
    D -= total;
}

struct VerticalTables {
    std::vector<std::uint8_t> vorg, vhea, vmtx;
};

std::int32_t be16(const std::vector<std::uint8_t>& t, std::size_t at, bool is_signed) {
    const auto v = static_cast<std::uint16_t>((t[at] << 8) | t[at + 1]);
    return is_signed ? static_cast<std::int16_t>(v) : v;
}

// The distance from the top of an upright glyph's advance box to its baseline.
float vertical_origin(const Item& it, std::uint32_t glyph, std::map<const FontHandle*, VerticalTables>& cache) {
    FontHandle* f = it.font;
    const auto& m = f->metrics();
    const float unit = it.size / m.units_per_em;
    auto tit = cache.find(f);
    if (tit == cache.end()) {
        VerticalTables t{f->table(0x564F5247u), f->table(0x76686561u), f->table(0x766D7478u)};  // VORG vhea vmtx
        tit = cache.emplace(f, std::move(t)).first;
    }
    const auto& t = tit->second;
    if (t.vorg.size() >= 8) {
        std::int32_t y = be16(t.vorg, 4, true);
        const auto count = static_cast<std::size_t>(be16(t.vorg, 6, false));
        for (std::size_t i = 0; i < count && 8 + 4 * i + 4 <= t.vorg.size(); ++i) {
            if (static_cast<std::uint32_t>(be16(t.vorg, 8 + 4 * i, false)) == glyph) {
                y = be16(t.vorg, 8 + 4 * i + 2, true);
                break;
            }
        }
        const float v = static_cast<float>(y) * unit;
        if (std::isfinite(v)) return v;
    }
    if (t.vhea.size() >= 36) {
        const auto long_metrics = static_cast<std::size_t>(be16(t.vhea, 34, false));
        std::size_t at = 0;
        if (glyph < long_metrics) at = 4 * glyph + 2;
        else at = 4 * long_metrics + 2 * (glyph - long_metrics);
        if (long_metrics > 0 && at + 2 <= t.vmtx.size()) {
            f->set_coords(it.coords);
            if (const auto top = f->glyph_top(glyph)) {
                const float v = (static_cast<float>(be16(t.vmtx, at, true)) + *top) * unit;
                if (std::isfinite(v)) return v;
            }
        }
    }
    const float a = m.ascent, d = m.descent;
    const float ratio = (std::isfinite(a) && std::isfinite(d) && a - d > 0) ? std::clamp(a / (a - d), 0.0f, 1.0f) : 0.88f;
    return it.size * ratio;
}

// Turns the line's glyphs into the column with centre line x = -b.
void turn_glyphs(TextLayout& out, const Paragraph& para, const std::vector<const Item*>& items,
                 const std::vector<float>& glyph_adv, std::size_t first_glyph, float b,
                 std::map<const FontHandle*, VerticalTables>& cache) {
    std::map<const Item*, std::vector<std::uint32_t>> nominal;
    for (std::size_t g = first_glyph; g < out.glyphs.size(); ++g) {
        auto& pg = out.glyphs[g];
        const Item& it = *items[g - first_glyph];
        bool upright = it.vclass == VerticalClass::Upright;
        if (it.vclass == VerticalClass::Alternate && it.font != nullptr) {
            auto nit = nominal.find(&it);
            if (nit == nominal.end()) {
                std::vector<std::uint32_t> ids;
                for (const auto& c : decode(std::string_view(para.text).substr(it.start, it.end - it.start)))
                    ids.push_back(it.font->glyph_index(c.cp));
                nit = nominal.emplace(&it, std::move(ids)).first;
            }
            // No vertical form was substituted: the glyph is turned sideways.
            upright = std::find(nit->second.begin(), nit->second.end(), pg.glyph_id) == nit->second.end();
        }
        const float x = pg.x, y = pg.y;
        if (upright && it.font != nullptr) {
            pg.x = -b - glyph_adv[g] / 2;
            pg.y = x + vertical_origin(it, pg.glyph_id, cache);
            pg.kind = GlyphKind::Upright;
        } else {
            const float h = (it.ascent - it.descent) / 2;
            pg.x = -(y + h);
            pg.y = x;
            pg.kind = GlyphKind::Sideways;
        }
    }
}

}  // namespace

std::optional<std::vector<float>> compose_lines(const std::vector<ComposerItem>& items, float W, float F) {
    const std::size_t n = items.size();
    if (n < 2 || n > 20000) return std::nullopt;
    std::vector<std::size_t> cand{0};
    for (std::size_t k = 1; k < n; ++k)
        if (items[k].break_before) cand.push_back(k);
    cand.push_back(n);
    const auto X = [&](std::size_t k) { return k < n ? items[k].x : items[n - 1].x + items[n - 1].advance; };
    const auto trimmed = [&](std::size_t I, std::size_t E) {
        std::size_t K = E;
        while (K - 1 > I && items[K - 1].is_space) --K;
        return K;
    };
    const std::size_t m = cand.size();
    std::vector<double> cost(m, std::numeric_limits<double>::infinity());
    std::vector<std::size_t> back(m, 0);
    cost[0] = 0;
    for (std::size_t j = 1; j < m; ++j) {
        const std::size_t E = cand[j];
        for (std::size_t ii = j; ii-- > 0;) {
            const std::size_t I = cand[ii];
            const double g = I == 0 ? F : 0.0;
            const std::size_t K = trimmed(I, E);
            const double w = static_cast<double>(X(K)) - X(I);
            if (w > W - g + 0.01) {
                if (ii == j - 1) return std::nullopt;
                break;
            }
            const double slack = W - g - w;
            const double c = E < n ? slack * slack + cost[ii] : cost[ii];
            if (c < cost[j]) {
                cost[j] = c;
                back[j] = ii;
            }
        }
    }
    std::vector<std::size_t> ends;
    for (std::size_t j = m - 1; j > 0; j = back[j]) ends.push_back(j);
    std::reverse(ends.begin(), ends.end());
    std::vector<float> out;
    std::size_t prev = 0;
    for (const auto j : ends) {
        const std::size_t I = cand[prev];
        const double g = I == 0 ? F : 0.0;
        const double a = g + X(trimmed(I, cand[j])) - X(I);
        double b = std::numeric_limits<double>::infinity();
        if (j < m - 1) b = g + X(trimmed(I, cand[j + 1])) - X(I);
        out.push_back(static_cast<float>(std::max(std::min((a + b) / 2, static_cast<double>(W)), a + 0.01)));
        prev = j;
    }
    return out;
}

std::optional<PathSamples> sample_text_path(const doc::TextPath& path) {
    PathSamples s;
    s.closed = path.closed;
    const std::size_t count = std::min<std::size_t>(path.segments.size(), 4096);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& seg = path.segments[i];
        for (const auto& p : seg)
            if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return std::nullopt;
        for (int k = i == 0 ? 0 : 1; k < 48; ++k) {
            const float t = static_cast<float>(k) / 48.0f, u = 1 - t;
            const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            s.points.emplace_back(a * seg[0][0] + b * seg[1][0] + c * seg[2][0] + d * seg[3][0],
                                  a * seg[0][1] + b * seg[1][1] + c * seg[2][1] + d * seg[3][1]);
        }
        s.points.emplace_back(seg[3][0], seg[3][1]);
    }
    float total = 0;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        if (i > 0) total += std::hypot(s.points[i].first - s.points[i - 1].first, s.points[i].second - s.points[i - 1].second);
        s.lengths.push_back(total);
    }
    if (s.points.empty() || !std::isfinite(total) || total <= 0.001f) return std::nullopt;
    return s;
}

std::optional<PathPoint> point_on_path(const PathSamples& s, float d) {
    if (s.points.size() < 2) return std::nullopt;
    const float total = s.lengths.back();
    if (s.closed) {
        d = std::fmod(d, total);
        if (d < 0) d += std::fabs(total);
    }
    if (!std::isfinite(d) || d < -0.001f || d > total + 0.001f) return std::nullopt;
    const auto b = static_cast<std::size_t>(std::lower_bound(s.lengths.begin(), s.lengths.end(), d) - s.lengths.begin());
    const std::size_t i = std::clamp<std::size_t>(b, 1, s.points.size() - 1);
    const auto [ax, ay] = s.points[i - 1];
    const auto [bx, by] = s.points[i];
    const float la = s.lengths[i - 1], lb = s.lengths[i];
    const float t = lb - la > 0 ? std::clamp((d - la) / (lb - la), 0.0f, 1.0f) : 0.0f;
    PathPoint r;
    r.x = ax + (bx - ax) * t;
    r.y = ay + (by - ay) * t;
    const float len = std::hypot(bx - ax, by - ay);
    if (len > 0) {
        r.cos = (bx - ax) / len;
        r.sin = (by - ay) / len;
    }
    return r;
}

TextLayout layout_text(FontSystem& system, const doc::TextContent& layer, float resolution) {
    FontLibrary& lib = system.library;
    TextLayout out;
    const float scale = resolution > 0 ? resolution / 72.0f : 1.0f;
    out.scale = scale;
    const std::string& text = layer.text;
    const auto runs = layer.style_runs();
    const auto pruns = layer.paragraph_runs();
    if (runs.empty() || pruns.empty()) lf::panic("text runs do not cover the text");

    // Resolved styles.
    std::vector<StyleInfo> styles;
    std::vector<std::string> families{"Inter"};
    for (const auto& f : lib.fallback_families()) families.push_back(f);
    for (std::uint32_t r = 0; r < runs.size(); ++r) {
        StyleInfo info;
        info.style = runs[r].style;
        auto& s = info.style;
        if (s.postscript_name) {
            const auto m = match_psd_font(lib, *s.postscript_name);
            if (m.exact || (lib.find_family(s.font_family) == nullptr && lib.find_family(m.family) != nullptr)) {
                s.font_family = m.family;
                s.weight = m.weight;
                s.italic = m.italic;
            }
        }
        if (s.position == doc::ScriptPosition::Superscript) {
            s.baseline_shift_pt += 0.333f * s.size_pt;
            s.size_pt *= 0.583f;
        } else if (s.position == doc::ScriptPosition::Subscript) {
            s.baseline_shift_pt -= 0.333f * s.size_pt;
            s.size_pt *= 0.583f;
        }
        out.styles.push_back(s);
        info.props = run_style_properties(s, scale, families, r);
        if (!s.font_family.empty())
            if (const auto* fam = lib.find_family(s.font_family)) info.stack.push_back(fam);
        for (const auto& f : families)
            if (const auto* fam = lib.find_family(f)) info.stack.push_back(fam);
        for (const auto* fam : lib.generic_families("sans-serif")) info.stack.push_back(fam);
        for (const auto& f : info.props.font_features) {
            hb_feature_t feat;
            if (hb_feature_from_string(f.c_str(), static_cast<int>(f.size()), &feat)) info.features.push_back(feat);
        }
        for (const auto& v : s.variations)
            if (is_four_char_tag(v.axis))
                info.variations.push_back({{v.axis[0], v.axis[1], v.axis[2], v.axis[3]}, v.value});
        if (info.props.locale)
            info.language = hb_language_from_string(info.props.locale->c_str(), static_cast<int>(info.props.locale->size()));
        styles.push_back(std::move(info));
    }
    std::vector<std::uint64_t> run_starts, para_starts;
    {
        std::uint64_t acc = 0;
        for (const auto& r : runs) {
            run_starts.push_back(acc);
            acc += r.len;
        }
        acc = 0;
        for (const auto& r : pruns) {
            para_starts.push_back(acc);
            acc += r.len;
        }
    }
    const auto last_at = [](const std::vector<std::uint64_t>& starts, std::uint64_t off) {
        const auto it = std::upper_bound(starts.begin(), starts.end(), off);
        return it == starts.begin() ? std::size_t{0} : static_cast<std::size_t>(it - starts.begin() - 1);
    };

    const auto* box = std::get_if<doc::BoxText>(&layer.shape);
    const bool vertical = layer.orientation == doc::TextOrientation::Vertical;
    out.vertical = vertical;
    const bool is_box = box != nullptr && (!layer.path || vertical);

    Shaper shaper(lib, styles, run_starts, vertical);
    std::map<const FontHandle*, VerticalTables> vtables;
    bool emitted = false;
    float prev_baseline = 0;
    float pending = 0;
    std::vector<float> glyph_adv;  // advance x horizontal scale of every placed glyph
    // About one glyph and one cluster per byte of text at most, for most scripts.
    out.glyphs.reserve(text.size());
    out.clusters.reserve(text.size());
    glyph_adv.reserve(text.size());

    const bool any_all_caps = std::any_of(styles.begin(), styles.end(), [](const StyleInfo& i) {
        return i.style.caps == doc::CapsStyle::AllCaps;
    });
    const auto paragraphs = paragraph_ranges(text);
    for (std::size_t pi = 0; pi < paragraphs.size(); ++pi) {
        const auto [s, e] = paragraphs[pi];
        std::uint64_t t = e;
        while (t > s && (text[t - 1] == '\n' || text[t - 1] == '\r')) --t;
        const auto& pstyle = pruns[last_at(para_starts, s)].style;
        Paragraph para;
        para.start = s;
        para.trimmed_end = t;
        if (pstyle.direction == doc::TextDirection::Ltr) para.text = "\xE2\x80\x8E";
        else if (pstyle.direction == doc::TextDirection::Rtl) para.text = "\xE2\x80\x8F";
        para.mark = static_cast<std::uint32_t>(para.text.size());
        para.text.reserve(para.mark + (t - s));
        if (!any_all_caps) {
            // Byte 0x03 never occurs inside a multi-byte character.
            para.text.append(text, s, t - s);
            std::replace(para.text.begin() + para.mark, para.text.end(), '\x03', '\n');
        } else {
            for (const auto& c : decode(std::string_view(text).substr(s, t - s))) {
                if (c.cp == 3) {
                    para.text.push_back('\n');
                    continue;
                }
                const auto& st = styles[shaper.run_at(s + c.off)].style;
                if (st.caps == doc::CapsStyle::AllCaps) para.text += upper_same_length(c.cp, c.len);
                else para.text.append(text, s + c.off, c.len);
            }
        }
        // Line break opportunities.
        para.break_ok.assign(para.text.size() + 1, false);
        if (auto& br = context().breaker; br && !para.text.empty()) {
            UErrorCode status = U_ZERO_ERROR;
            icu::UnicodeString u = icu::UnicodeString::fromUTF8(para.text);
            br->setText(u);
            std::vector<std::uint32_t> u16_to_byte(static_cast<std::size_t>(u.length()) + 1, 0);
            {
                std::size_t b = 0;
                std::int32_t k = 0;
                for (const auto& c : decode(para.text)) {
                    u16_to_byte[static_cast<std::size_t>(k)] = c.off;
                    k += c.cp > 0xFFFF ? 2 : 1;
                    b = c.off + c.len;
                }
                u16_to_byte[static_cast<std::size_t>(u.length())] = static_cast<std::uint32_t>(b);
            }
            for (auto pos = br->first(); pos != icu::BreakIterator::DONE; pos = br->next())
                para.break_ok[u16_to_byte[static_cast<std::size_t>(pos)]] = true;
            (void)status;
        }
        if (lib.begin_paragraph()) {
            shaper.forget_faces();
            vtables.clear();
        }
        shaper.shape(para);

        // Breaking.
        const float size0 = styles[shaper.run_at(s)].style.size_pt * scale;
        const float W = is_box ? std::max((vertical ? box->height : box->width) - scale * pstyle.start_indent_pt -
                                              scale * pstyle.end_indent_pt,
                                          1.0f)
                               : std::numeric_limits<float>::infinity();
        const float F = scale * pstyle.first_line_indent_pt;
        Breaker br(para);
        std::vector<float> maxima;
        if (is_box && !vertical && pstyle.every_line_composer) {
            // One unbroken line: only without line feeds and right-to-left text.
            bool give_up = false;
            std::vector<ComposerItem> ci;
            float x = 0;
            bool prev_space_or_breaker = false;
            for (std::size_t f = 0; f < br.size() && !give_up; ++f) {
                const auto& c = br.cl(f);
                if (c.newline || para.items[br.flat()[f].item].rtl()) give_up = true;
                ComposerItem item{x, c.adv, c.space, f > 0 && !c.space && prev_space_or_breaker};
                ci.push_back(item);
                x += c.adv;
                prev_space_or_breaker = c.space || c.breaker;
            }
            if (!give_up)
                if (auto m = compose_lines(ci, W, F)) maxima = std::move(*m);
        }
        std::vector<PLine> lines;
        {
            std::size_t f = 0;
            bool first = true;
            bool ended_newline = false;
            while (f < br.size() || first || ended_newline) {
                PLine line;
                line.f0 = f;
                if (f < br.size()) {
                    float max = W - (first ? F : 0.0f);
                    if (!maxima.empty() && lines.size() < maxima.size()) max = maxima[lines.size()] - (first ? F : 0.0f);
                    bool nl = false;
                    line.f1 = br.next(f, max, nl);
                    line.newline_end = nl;
                } else {
                    line.f1 = f;
                }
                ended_newline = line.newline_end && line.f1 == br.size();
                f = line.f1;
                first = false;
                lines.push_back(std::move(line));
                if (f >= br.size() && !ended_newline) break;
                if (f >= br.size() && ended_newline) {
                    // A final empty line after a soft line break.
                    PLine empty;
                    empty.f0 = empty.f1 = f;
                    lines.push_back(std::move(empty));
                    break;
                }
            }
        }
        for (std::size_t li = 0; li < lines.size(); ++li) {
            auto& line = lines[li];
            line.last = li + 1 == lines.size();
            build_pieces(para, br, line);
            align_line(para, line, is_box, W, li == 0 ? F : 0.0f, pstyle.align);
        }

        if (emitted) pending += scale * pstyle.space_before_pt;
        // Placement.
        for (std::size_t li = 0; li < lines.size(); ++li) {
            auto& line = lines[li];
            // Leading.
            float L = 0;
            for (const auto& p : line.pieces) {
                const auto& it = para.items[p.item];
                const auto& st = styles[it.style].style;
                const float lead = st.leading_pt ? scale * *st.leading_pt : it.size * pstyle.auto_leading;
                L = std::max(L, lead);
            }
            if (line.pieces.empty()) {
                const auto& st = styles[shaper.run_at(s)].style;
                L = st.leading_pt ? scale * *st.leading_pt : size0 * pstyle.auto_leading;
            }
            float ascent = line.ascent, descent = line.descent;
            if (!(ascent > 0) && !(descent > 0)) {
                ascent = 0.8f * size0;
                descent = 0.2f * size0;
            }
            float baseline;
            float half_column = 0;
            if (vertical) {
                // A column: its centre line is at x = -b, half as wide as the largest size.
                for (const auto& p : line.pieces) half_column = std::max(half_column, 0.5f * para.items[p.item].size);
                if (line.pieces.empty()) half_column = 0.5f * size0;
                ascent = descent = half_column;
                if (!emitted) {
                    baseline = is_box ? half_column - (box->x + box->width) : 0.0f;
                    pending = 0;
                } else {
                    baseline = prev_baseline + L + pending;
                }
                if (is_box && -baseline - half_column < box->x - 0.5f) {
                    pending = 0;
                    break;
                }
            } else if (!emitted) {
                if (is_box) {
                    float T = 0;
                    bool any = false;
                    for (const auto& p : line.pieces) {
                        T = std::max(T, first_line_offset(para.items[p.item]));
                        any = true;
                    }
                    baseline = box->y + (any ? T : ascent);
                } else {
                    baseline = 0;
                }
                pending = 0;
            } else {
                baseline = prev_baseline + L + pending;
            }
            if (is_box && !vertical && baseline > box->y + box->height + 0.5f) {
                pending = 0;
                break;
            }
            // Kerning after each cluster, in visual order.
            std::vector<KernCluster> kc;
            for (const auto& p : line.pieces) {
                const auto& it = para.items[p.item];
                for (auto c : p.clusters) {
                    const auto& cl = it.clusters[c];
                    KernCluster k;
                    k.item = &it;
                    k.cluster = &cl;
                    const auto off = cl.start < para.mark ? para.mark : cl.start;
                    k.style = shaper.run_at(std::min<std::uint64_t>(off - para.mark + s, t));
                    k.skip = cl.g1 == cl.g0 || is_space_char(cl.first) || cl.end <= para.mark;
                    kc.push_back(k);
                }
            }
            std::vector<float> kern(kc.size(), 0.0f);
            float A = 0;
            for (std::size_t i = 0; i + 1 < kc.size(); ++i) {
                if (kc[i].cluster->start < para.mark) continue;
                const auto& sa = styles[kc[i].style].style;
                const auto& sb = styles[kc[i + 1].style].style;
                float m = std::isfinite(sa.kern) ? sa.kern : 0.0f;
                const auto* ia = kc[i].item;
                const auto* ib = kc[i + 1].item;
                if (sa.kerning == doc::KerningMode::Optical && sa.kern == 0 && sb.kerning == doc::KerningMode::Optical &&
                    sb.kern == 0 && !ia->rtl() && !ib->rtl() && !kc[i].skip && !kc[i + 1].skip && ia->face && ib->face &&
                    ia->vclass == VerticalClass::Sideways && ib->vclass == VerticalClass::Sideways &&
                    ia->face->blob.id == ib->face->blob.id && ia->face->index == ib->face->index &&
                    ia->coords == ib->coords && std::fabs(ia->size - ib->size) < 0.001f) {
                    const auto& ca = *kc[i].cluster;
                    const auto& cb = *kc[i + 1].cluster;
                    // Last glyph of the left cluster, first of the right, in visual order.
                    const auto lg = ia->glyphs[ca.g1 - 1].id;
                    const auto rg = ib->glyphs[cb.g0].id;
                    if (const auto v = optical_kern(system.optical_kern, ia->face->blob, ia->face->index, ia->coords,
                                                    lg, rg)) {
                        const float sz = sa.size_pt;
                        const float q = (sz > 0 && std::isfinite(sz))
                                            ? 11.0f * std::log(95.0f / std::min(95.0f, std::max(15.0f, sz)))
                                            : 0.0f;
                        m += *v + q;
                    }
                }
                kern[i] = m / 1000.0f * ia->size;
                A += kern[i];
            }
            // Line start.
            const float w = line.w;
            const float o = line.o;
            float X;
            using AL = doc::ParagraphAlignment;
            const auto align = pstyle.align;
            if (is_box) {
                X = (vertical ? box->y : box->x) + scale * pstyle.start_indent_pt;
                if (align == AL::Right) X -= A;
                else if (align == AL::Center) X -= A / 2;
                if (line.last) {
                    if (align == AL::JustifyRight) X += W - w - A - o;
                    else if (align == AL::JustifyCenter) X += (W - w - A) / 2 - o;
                }
            } else {
                const float I = scale * pstyle.start_indent_pt;
                if (align == AL::Left || align == AL::JustifyLeft || align == AL::JustifyAll) X = I - o;
                else if (align == AL::Center || align == AL::JustifyCenter) X = -(w + A) / 2 - o;
                else X = -(w + A) - o;
            }
            const auto line_index = out.lines.size();
            const auto map_off = [&](std::uint32_t off) -> std::uint64_t {
                const std::uint32_t o2 = off < para.mark ? para.mark : off;
                return std::min<std::uint64_t>(o2 - para.mark + s, t);
            };
            float D = 0;
            std::size_t kidx = 0;  // clusters counted into D
            std::size_t cl_index = 0;
            const std::size_t first_cluster_record = out.clusters.size();
            const std::size_t first_glyph = out.glyphs.size();
            std::vector<const Item*> line_items;
            for (const auto& p : line.pieces) {
                auto& it = para.items[p.item];
                const auto& st = styles[it.style].style;
                const float h = st.horizontal_scale > 0 ? st.horizontal_scale : 1.0f;
                GlyphRun run;
                run.coords = it.coords;
                if (it.face != nullptr) {
                    run.font = it.face->blob;
                    run.font_index = it.face->index;
                }
                run.font_size = it.size;
                run.skew = it.skew;
                run.embolden = it.embolden;
                const auto run_index = static_cast<std::uint32_t>(out.runs.size());
                out.runs.push_back(std::move(run));
                // Clusters.
                while (kidx < cl_index) D += kern[kidx++];
                const float run_start = X + p.offset + D;
                float pos = run_start;
                for (std::size_t c = 0; c < p.clusters.size(); ++c) {
                    const auto& cl = it.clusters[p.clusters[c]];
                    const float adv = kern[cl_index + c] + h * (cl.adv + extra_of(line, p.item, p.clusters[c]));
                    if (cl.end > para.mark) {
                        out.clusters.push_back({map_off(cl.start), map_off(cl.end), line_index, pos, adv, it.rtl()});
                    }
                    pos += adv;
                }
                // Glyphs.
                float gx = 0;
                for (std::size_t c = 0; c < p.clusters.size(); ++c) {
                    const auto ci = p.clusters[c];
                    const auto& cl = it.clusters[ci];
                    while (kidx < cl_index + c) D += kern[kidx++];
                    for (auto g = cl.g0; g < cl.g1; ++g) {
                        const auto& sg = it.glyphs[g];
                        if (sg.hidden) continue;
                        PlacedGlyph pg;
                        pg.run = run_index;
                        pg.glyph_id = sg.id;
                        pg.x = X + p.offset + gx + sg.dx + D;
                        pg.y = baseline + sg.dy;
                        pg.style = it.style;
                        out.glyphs.push_back(pg);
                        glyph_adv.push_back(sg.adv * h);
                        line_items.push_back(&it);
                        gx += sg.adv;
                        D += (h - 1) * sg.adv;
                    }
                    const float ex = extra_of(line, p.item, ci);
                    gx += ex;
                    D += (h - 1) * ex;
                }
                cl_index += p.clusters.size();
                while (kidx < cl_index) D += kern[kidx++];
                // Decorations.
                const float run_end = X + p.offset + p.advance + D;
                if (vertical && it.font != nullptr && (st.underline || st.strikethrough) && run_end > run_start) {
                    const auto& fm = it.font->metrics();
                    const float k = it.size / fm.units_per_em;
                    if (st.underline) {
                        const float x0 = -baseline + it.size / 2;
                        out.decorations.push_back({x0, run_start, x0 + std::max(fm.underline_thickness * k, 1.0f), run_end, it.style});
                    }
                    if (st.strikethrough) {
                        const float t2 = std::max(fm.strikeout_thickness * k, 1.0f) / 2;
                        out.decorations.push_back({-(baseline + t2), run_start, -(baseline - t2), run_end, it.style});
                    }
                } else if (it.font != nullptr && (st.underline || st.strikethrough) && run_end > run_start) {
                    const auto& fm = it.font->metrics();
                    const float k = it.size / fm.units_per_em;
                    const float shift = scale * st.baseline_shift_pt;
                    if (st.underline) {
                        const float y0 = baseline - fm.underline_offset * k - shift;
                        out.decorations.push_back({run_start, y0, run_end, y0 + std::max(fm.underline_thickness * k, 1.0f), it.style});
                    }
                    if (st.strikethrough) {
                        const float y0 = baseline - fm.strikeout_offset * k - shift;
                        out.decorations.push_back({run_start, y0, run_end, y0 + std::max(fm.strikeout_thickness * k, 1.0f), it.style});
                    }
                }
            }
            if (vertical) compress_cjk_punctuation(out, text, first_cluster_record, first_glyph, D);
            // JustifyAll spreads the last line of box text.
            if (is_box && line.last && align == AL::JustifyAll) {
                const float free = W - (w + D);
                const std::size_t nclusters = out.clusters.size() - first_cluster_record;
                if (free > 0 && nclusters >= 2) {
                    const float g = free / static_cast<float>(nclusters - 1);
                    std::vector<float> starts;
                    for (std::size_t c = first_cluster_record; c < out.clusters.size(); ++c) starts.push_back(out.clusters[c].x);
                    for (std::size_t c = 0; c < nclusters; ++c) out.clusters[first_cluster_record + c].x += g * static_cast<float>(c);
                    for (std::size_t gi = first_glyph; gi < out.glyphs.size(); ++gi) {
                        std::size_t m = 0;
                        for (std::size_t c = 0; c < starts.size(); ++c)
                            if (starts[c] <= out.glyphs[gi].x + 0.001f) m = c;
                        out.glyphs[gi].x += g * static_cast<float>(m);
                    }
                    D += free;
                }
            }
            if (vertical) turn_glyphs(out, para, line_items, glyph_adv, first_glyph, baseline, vtables);
            // The line record.
            std::uint64_t ts = map_off(para.mark), te = ts;
            if (line.f1 > line.f0) {
                ts = map_off(br.cl(line.f0).start);
                std::size_t last = line.f1;
                while (last > line.f0 && br.cl(last - 1).newline) --last;
                te = last > line.f0 ? map_off(br.cl(last - 1).end) : ts;
            } else if (line.f0 > 0) {
                ts = te = map_off(br.cl(line.f0 - 1).end);
            }
            LayoutLine rec;
            rec.text_start = ts;
            rec.text_end = te;
            rec.paragraph = pi;
            rec.baseline = baseline;
            rec.x0 = X + o;
            rec.x1 = rec.x0 + w + D;
            rec.ascent = ascent;
            rec.descent = descent;
            out.lines.push_back(rec);
            prev_baseline = baseline;
            pending = 0;
            emitted = true;
        }
        pending += scale * pstyle.space_after_pt;
    }

    // Text on a path.
    if (layer.path && !vertical) {
        if (const auto samples = sample_text_path(*layer.path)) {
            const float total = samples->lengths.back();
            const float start = std::isfinite(layer.path->start) ? layer.path->start * total : 0.0f;
            const float base = out.lines.empty() ? 0.0f : out.lines.front().baseline;
            std::vector<PlacedGlyph> kept;
            for (std::size_t g = 0; g < out.glyphs.size(); ++g) {
                auto pg = out.glyphs[g];
                const float half = glyph_adv[g] / 2;
                const auto pt = point_on_path(*samples, pg.x + start + half);
                if (!pt) continue;
                const float dy = pg.y - base;
                pg.x = pt->x - half * pt->cos - dy * pt->sin;
                pg.y = pt->y - half * pt->sin + dy * pt->cos;
                pg.cos = pt->cos;
                pg.sin = pt->sin;
                pg.kind = GlyphKind::OnPath;
                kept.push_back(pg);
            }
            out.glyphs = std::move(kept);
            out.decorations.clear();
        }
    }
    return out;
}

}  // namespace lf::text
