#include "text/font_names.h"

#include <system_error>

namespace lf::text {

std::vector<std::string> fallback_family_list(const CjkOrder& order) {
    std::vector<std::string> out{"Noto Sans",   "Segoe UI",         "DejaVu Sans",     "Geeza Pro",
                                 "Arial Hebrew", "Noto Sans Arabic", "Noto Sans Hebrew"};
    static const std::vector<std::vector<std::string>> groups{
        {"Hiragino Sans", "Hiragino Kaku Gothic ProN", "Yu Gothic", "Meiryo", "Noto Sans CJK JP", "Noto Sans JP",
         "IPAexGothic"},
        {"PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", "Noto Sans CJK SC", "Noto Sans SC",
         "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Heiti SC"},
        {"PingFang TC", "Microsoft JhengHei", "Noto Sans CJK TC", "Noto Sans TC", "Hiragino Sans CNS", "Heiti TC"},
        {"Apple SD Gothic Neo", "Malgun Gothic", "Noto Sans CJK KR", "Noto Sans KR", "NanumGothic", "UnDotum"},
    };
    for (const auto g : order) {
        const auto& names = groups[static_cast<std::size_t>(g) & 3];
        out.insert(out.end(), names.begin(), names.end());
    }
    for (const char* n : {"Arial Unicode MS", "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji"})
        out.emplace_back(n);
    return out;
}

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

std::string readable_family(std::string_view f) {
    std::string s(f);
    for (const char* suffix : {"MT", "PS"}) {
        if (s.size() > 2 && s.ends_with(suffix)) s.resize(s.size() - 2);
    }
    std::string base = s;
    std::string tail;
    for (const char* suffix : {"Std", "Pro"}) {
        if (s.size() > 3 && s.ends_with(suffix) && s[s.size() - 4] != ' ') {
            base = s.substr(0, s.size() - 3);
            tail = suffix;
            break;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const char c = base[i];
        if (i > 0 && is_upper(c)) {
            const char prev = base[i - 1];
            const bool next_lower = i + 1 < base.size() && is_lower(base[i + 1]);
            if (is_lower(prev) || (is_upper(prev) && next_lower)) out.push_back(' ');
        }
        out.push_back(c);
    }
    if (!tail.empty()) {
        out.push_back(' ');
        out += tail;
    }
    return out;
}

}  // namespace

SplitFontName split_font_name(std::string_view name) {
    SplitFontName r;
    const auto dash = name.find('-');
    r.family = readable_family(name.substr(0, dash));
    std::string style;
    if (dash != std::string_view::npos) {
        for (char c : name.substr(dash + 1)) style.push_back(is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c);
    }
    const auto has = [&](std::string_view w) { return style.find(w) != std::string::npos; };
    if (has("thin") || has("hairline")) r.weight = 100;
    else if (has("extralight") || has("ultralight")) r.weight = 200;
    else if (has("light")) r.weight = 300;
    else if (has("medium")) r.weight = 500;
    else if (has("semibold") || has("demibold") || has("demi")) r.weight = 600;
    else if (has("extrabold") || has("ultrabold") || has("heavy")) r.weight = 800;
    else if (has("black")) r.weight = 900;
    else if (has("bold")) r.weight = 700;
    r.italic = has("italic") || has("oblique") || style.ends_with("it");
    return r;
}

void scan_font_dir(const std::filesystem::path& folder, std::uint32_t depth, std::vector<std::filesystem::path>& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const auto& entry = *it;
        std::error_code tec;
        const auto status = entry.symlink_status(tec);
        if (tec) continue;
        if (fs::is_directory(status)) {
            if (depth < 8) scan_font_dir(entry.path(), depth + 1, out);
            continue;
        }
        if (fs::is_symlink(status)) {
            // A link to a folder is never followed; a link to a file counts as a file.
            std::error_code lec;
            if (fs::is_directory(fs::status(entry.path(), lec))) continue;
        }
        const std::string name = entry.path().filename().string();
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || name == ".." || (dot == 0 && name.find('.', 1) == std::string::npos)) continue;
        std::string ext = name.substr(dot + 1);
        if (ext.size() != 3) continue;
        for (auto& c : ext)
            if (is_upper(c)) c = static_cast<char>(c - 'A' + 'a');
        if (ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc") out.push_back(entry.path());
    }
}

}  // namespace lf::text
