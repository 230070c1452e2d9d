#include "ops/lens/lens_database.h"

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

std::expected<std::vector<LensProfile>, LensDatabaseError> read_lens_database(std::string_view json_text) {
    const Json doc = Json::parse(json_text, nullptr, false);
    if (doc.is_discarded()) return std::unexpected(LensDatabaseError{"lens database: not valid JSON"});
    const Json* list = &doc;
    if (doc.is_object()) {
        const auto it = doc.find("lenses");
        if (it == doc.end()) return std::unexpected(LensDatabaseError{"lens database: no lenses"});
        list = &*it;
    }
    if (!list->is_array()) return std::unexpected(LensDatabaseError{"lens database: lenses is not a list"});
    std::vector<LensProfile> out;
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
    return out;
}

}  // namespace lf::ops
