#include "text/font_library.h"

#include <algorithm>
#include <cstdlib>

#include <fontconfig/fontconfig.h>
#include <unicode/unistr.h>

#include "text/font_names.h"
#include "text/builtin_fonts.h"

namespace lf::text {

namespace {

// The look-up key of a family name: Unicode case folding (ASCII by table).
std::string lower_ascii(std::string_view s) {
    std::string out(s);
    bool ascii = true;
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    }
    if (ascii) return out;
    out.clear();
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
        .foldCase()
        .toUTF8String(out);
    return out;
}

}  // namespace

FontLibrary::FontLibrary() = default;
FontLibrary::FontLibrary(FontLibrary&&) noexcept = default;
FontLibrary& FontLibrary::operator=(FontLibrary&&) noexcept = default;
FontLibrary::~FontLibrary() = default;

FontLibrary FontLibrary::with_builtin_fonts() {
    FontLibrary lib;
    for (const auto& f : builtin_fonts()) {
        // Embedded bytes live for the whole run: no copy needed.
        lib.add_faces(static_font_blob(f.bytes));
    }
    lib.psd_match_cache_.clear();
    lib.refresh_defaults();
    return lib;
}

std::vector<std::string> FontLibrary::add_faces(const FontBlob& blob) {
    std::vector<std::string> names;
    for (auto& d : describe_font(blob)) {
        const auto key = lower_ascii(d.family);
        auto it = by_name_.find(key);
        FontFamily* fam = nullptr;
        if (it == by_name_.end()) {
            families_.push_back(std::make_unique<FontFamily>());
            fam = families_.back().get();
            fam->name = d.family;
            by_name_.emplace(key, fam);
        } else {
            fam = it->second;
        }
        FontFace face;
        face.blob = blob;
        face.index = d.index;
        face.weight = d.weight;
        face.italic = d.italic;
        face.axes = std::move(d.axes);
        face.postscript_name = std::move(d.postscript_name);
        fam->faces.push_back(std::move(face));
        if (std::find(names.begin(), names.end(), fam->name) == names.end()) names.push_back(fam->name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FontLibrary::register_font_data(std::vector<std::uint8_t> bytes) {
    auto names = add_faces(make_font_blob(std::move(bytes)));
    psd_match_cache_.clear();
    refresh_defaults();
    return names;
}

std::vector<std::string> FontLibrary::register_font_path(const std::filesystem::path& path) {
    const auto key = path.string();
    if (source_cache_.contains(key)) return {};
    auto blob = map_font_file(key);
    if (!blob) return {};
    auto names = add_faces(*blob);
    if (!names.empty()) source_cache_.emplace(key, *blob);
    psd_match_cache_.clear();
    refresh_defaults();
    return names;
}

void FontLibrary::load_system_fonts() {
    if (system_fonts_loaded_) return;
    system_fonts_loaded_ = true;
    std::vector<std::filesystem::path> folders;
    if (FcConfig* config = FcInitLoadConfig()) {
        // The <dir> folders of the configuration (sub-folders are walked by the scan).
        if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
            while (FcChar8* d = FcStrListNext(dirs)) folders.emplace_back(reinterpret_cast<const char*>(d));
            FcStrListDone(dirs);
        }
        FcConfigDestroy(config);
    }
    std::vector<std::filesystem::path> files;
    for (const auto& f : folders) scan_font_dir(f, 0, files);
    for (const auto& f : files) {
        const auto key = f.string();
        if (source_cache_.contains(key)) continue;
        auto blob = map_font_file(key);
        if (!blob) continue;
        if (!add_faces(*blob).empty()) source_cache_.emplace(key, *blob);
    }
    psd_match_cache_.clear();
    refresh_defaults();
}

std::vector<std::string> FontLibrary::family_names() const {
    std::vector<std::string> out;
    for (const auto& f : families_)
        if (!f->name.starts_with(".")) out.push_back(f->name);
    std::sort(out.begin(), out.end());
    return out;
}

const FontFamily* FontLibrary::find_family(std::string_view name) const {
    const auto it = by_name_.find(lower_ascii(name));
    return it == by_name_.end() ? nullptr : it->second;
}

std::vector<FaceInfo> FontLibrary::family_faces(std::string_view family) const {
    std::vector<FaceInfo> out;
    const auto* fam = find_family(family);
    if (fam == nullptr) return out;
    for (const auto& f : fam->faces) out.push_back({fam->name, f.axes, f.weight, f.italic});
    return out;
}

std::vector<const FontFamily*> FontLibrary::generic_families(std::string_view generic) const {
    std::vector<const FontFamily*> out;
    const auto it = generics_.find(generic);
    if (it == generics_.end()) return out;
    for (const auto& n : it->second)
        if (const auto* f = find_family(n)) out.push_back(f);
    return out;
}

FontHandle* FontLibrary::open_face(const FontFace& face) {
    const auto key = std::make_pair(face.blob.id, face.index);
    auto it = open_faces_.find(key);
    if (it == open_faces_.end()) it = open_faces_.emplace(key, OpenFace{FontHandle::open(face.blob, face.index), 0}).first;
    it->second.last_used = paragraph_clock_;
    return it->second.handle.get();
}

bool FontLibrary::begin_paragraph() {
    ++paragraph_clock_;
    return std::erase_if(open_faces_, [&](const auto& e) { return paragraph_clock_ - e.second.last_used > 128; }) > 0;
}

void FontLibrary::refresh_defaults() {
    const auto set_default = [&](std::string_view family, std::initializer_list<const char*> generics) {
        const auto* fam = find_family(family);
        if (fam == nullptr) return;
        for (const char* g : generics) {
            auto& list = generics_[g];
            if (list.empty()) list.push_back(fam->name);
        }
    };
    set_default("Inter", {"sans-serif", "serif", "system-ui", "ui-sans-serif"});
    set_default("JetBrains Mono", {"monospace", "ui-monospace"});
    const auto locale = ui_locale();
    const auto order = cjk_fallback_order(locale ? std::optional<std::string_view>(*locale) : std::nullopt);
    fallback_families_.clear();
    for (auto& name : fallback_family_list(order))
        if (find_family(name) != nullptr) fallback_families_.push_back(std::move(name));
}

}  // namespace lf::text
