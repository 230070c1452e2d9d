#include "ops/lens/lens_database.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace lf::ops {
namespace {

using Json = nlohmann::json;

std::string text_of(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number_of(const Json& o, const char* key, double fallback = 0.0) {
    const auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<double>() : fallback;
}

template <std::size_t N>
bool terms_of(const Json& o, std::array<double, N>& out) {
    const auto it = o.find("terms");
    if (it == o.end() || !it->is_array() || it->size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (!(*it)[i].is_number()) return false;
        out[i] = (*it)[i].get<double>();
    }
    return true;
}

}  // namespace

std::expected<LensDatabase, LensDatabaseError> read_lens_database(std::string_view json_text) {
    const Json doc = Json::parse(json_text, nullptr, false);
    if (doc.is_discarded()) return std::unexpected(LensDatabaseError{"lens database: not valid JSON"});
    const Json* list = &doc;
    if (doc.is_object()) {
        const auto it = doc.find("lenses");
        if (it == doc.end()) return std::unexpected(LensDatabaseError{"lens database: no lenses"});
        list = &*it;
    }
    if (!list->is_array()) return std::unexpected(LensDatabaseError{"lens database: lenses is not a list"});
    LensDatabase db;
    if (doc.is_object()) {
        if (const auto c = doc.find("cameras"); c != doc.end() && c->is_array()) {
            for (const Json& e : *c) {
                if (!e.is_object()) continue;
                CameraProfile cam;
                cam.maker = text_of(e, "maker");
                cam.model = text_of(e, "model");
                cam.mount = text_of(e, "mount");
                cam.exif_maker = text_of(e, "exifMaker");
                cam.crop_factor = number_of(e, "cropFactor");
                if (const auto a = e.find("aliases"); a != e.end() && a->is_array()) {
                    for (const Json& s : *a)
                        if (s.is_string()) cam.aliases.push_back(s.get<std::string>());
                }
                db.cameras.push_back(std::move(cam));
            }
        }
    }
    std::vector<LensProfile>& out = db.lenses;
    for (const Json& l : *list) {
        if (!l.is_object()) continue;
        LensProfile p;
        p.maker = text_of(l, "maker");
        p.model = text_of(l, "model");
        p.mount = text_of(l, "mount");
        p.exif_maker = text_of(l, "exifMaker");
        p.crop_factor = number_of(l, "cropFactor");
        p.aspect_ratio = number_of(l, "aspectRatio");
        if (const auto a = l.find("aliases"); a != l.end() && a->is_array()) {
            for (const Json& s : *a)
                if (s.is_string()) p.aliases.push_back(s.get<std::string>());
        }
        if (const auto d = l.find("distortion"); d != l.end() && d->is_array()) {
            for (const Json& e : *d) {
                if (!e.is_object()) continue;
                DistortionCalibration c;
                const std::string model = text_of(e, "model");
                c.model = model == "poly3" ? 0 : model == "poly5" ? 1 : model == "ptLens" ? 2 : -1;
                c.focal = number_of(e, "focal", NAN);
                if (c.model < 0 || c.focal != c.focal || !terms_of(e, c.k)) continue;
                p.distortion.push_back(c);
            }
        }
        if (const auto t = l.find("tca"); t != l.end() && t->is_array()) {
            for (const Json& e : *t) {
                if (!e.is_object()) continue;
                TcaCalibration c;
                c.focal = number_of(e, "focal", NAN);
                if (c.focal != c.focal || !terms_of(e, c.k)) continue;
                p.tca.push_back(c);
            }
        }
        if (const auto v = l.find("vignetting"); v != l.end() && v->is_array()) {
            for (const Json& e : *v) {
                if (!e.is_object()) continue;
                VignettingCalibration c;
                c.focal = number_of(e, "focal", NAN);
                c.aperture = number_of(e, "aperture", NAN);
                c.distance = number_of(e, "distance", NAN);
                if (c.focal != c.focal || c.aperture != c.aperture || !terms_of(e, c.k)) continue;
                p.vignetting.push_back(c);
            }
        }
        out.push_back(std::move(p));
    }
    return db;
}

namespace {

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

std::string display_key(const LensProfile& l) { return tokenize_lens_name(l.maker) + " " + l.model; }

}  // namespace

std::vector<const LensProfile*> LensDatabase::lenses_for_camera(const CameraProfile* camera) const {
    std::vector<const LensProfile*> out;
    for (const LensProfile& l : lenses) {
        if (!camera || l.mount == camera->mount) out.push_back(&l);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const LensProfile* a, const LensProfile* b) { return display_key(*a) < display_key(*b); });
    return out;
}

const CameraProfile* LensDatabase::find_camera(const std::optional<std::string>& make,
                                               const std::optional<std::string>& model) const {
    if (!model) return nullptr;
    const std::string qm = tokenize_lens_name(*model);
    if (qm.empty()) return nullptr;
    const std::string qk = make ? tokenize_lens_name(*make) : std::string();
    const std::string combined = qk.empty() || qm.starts_with(qk) ? qm : qk + " " + qm;
    for (const CameraProfile& c : cameras) {
        if (!qk.empty()) {
            const std::string maker = tokenize_lens_name(c.maker);
            const std::string exif = tokenize_lens_name(c.exif_maker.empty() ? c.maker : c.exif_maker);
            if (!(contains(maker, qk) || contains(qk, maker) || contains(exif, qk) || contains(qk, exif))) continue;
        }
        const std::string cm = tokenize_lens_name(c.model);
        bool match = cm == qm || cm == combined;
        for (const std::string& a : c.aliases) {
            const std::string na = tokenize_lens_name(a);
            match = match || na == qm || na == combined;
        }
        if (match) return &c;
    }
    return nullptr;
}

const LensProfile* LensDatabase::lens_for_camera(const std::optional<std::string>& lens,
                                                 const CameraProfile* camera) const {
    const auto candidates = lenses_for_camera(camera);
    const std::string q = lens ? tokenize_lens_name(*lens) : std::string();
    if (q.empty()) return camera && candidates.size() == 1 ? candidates[0] : nullptr;
    for (const LensProfile* l : candidates) {
        if (tokenize_lens_name(l->model) == q) return l;
        for (const std::string& a : l->aliases)
            if (tokenize_lens_name(a) == q) return l;
    }
    for (const LensProfile* l : candidates) {
        const std::string m = tokenize_lens_name(l->model);
        if (!m.empty() && (contains(m, q) || contains(q, m))) return l;
    }
    return nullptr;
}

const LensProfile* LensDatabase::lens_by_name(const std::string& text) const {
    const std::string q = tokenize_lens_name(text);
    for (const LensProfile& l : lenses) {
        if (tokenize_lens_name(l.model) == q || tokenize_lens_name(display_key(l)) == q) return &l;
    }
    return nullptr;
}

std::optional<LensEvaluation> LensDatabase::match_profile(const ExifLensInfo& info) const {
    const CameraProfile* camera = find_camera(info.make, info.model);
    const LensProfile* lens = lens_for_camera(info.lens_model, camera);
    if (!lens) return std::nullopt;
    const double focal = info.focal_length.value_or(0.0);
    if (info.focal_length && *info.focal_length > 0.0) {
        double lo = INFINITY, hi = -INFINITY;
        auto see = [&](double f) {
            if (f != f) return;
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        };
        for (const auto& d : lens->distortion) see(d.focal);
        for (const auto& t : lens->tca) see(t.focal);
        for (const auto& v : lens->vignetting) see(v.focal);
        if (hi > 0.0) {
            const double tol = std::max(0.02 * lo, 0.5);
            if (focal < lo - tol || focal > hi + tol) return std::nullopt;
        }
    }
    std::optional<double> crop;
    if (camera) crop = camera->crop_factor;
    return lens_profile_at(*lens, focal, info.aperture.value_or(8.0), crop);
}

}  // namespace lf::ops
