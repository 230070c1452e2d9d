#include "format/manifest/read_manifest.h"

#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "format/manifest/json_nesting.h"
#include "records/parse.h"
#include "records/read.h"

namespace lf::format::manifest {

namespace {

using Json = nlohmann::json;

std::expected<void, FormatError> check_format_version(const Json& root) {
    if (!root.is_object()) return std::unexpected(FormatError::corrupt("manifest has no format_version"));
    const auto& obj = root.get_ref<const Json::object_t&>();
    const auto it = obj.find("format_version");
    // The parser gives non-negative integer literals as unsigned integers;
    // negative, fractional and exponent forms are not a version.
    if (it == obj.end() || !it->second.is_number_unsigned())
        return std::unexpected(FormatError::corrupt("manifest has no format_version"));
    const std::uint64_t version = it->second.get<std::uint64_t>();
    if (version > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(FormatError::corrupt("format_version out of range"));
    if (version == 0) return std::unexpected(FormatError::corrupt("format_version 0 is invalid"));
    if (version > kFormatVersion)
        return std::unexpected(FormatError::newer_version(static_cast<std::uint32_t>(version), kFormatVersion));
    return {};
}

// Moves the array at `key` of an object value out, leaving an empty array.
// Nothing is taken when the value is not an object or the member is not an
// array (a present non-array member stays, for the typed reader to refuse).
std::vector<Json> take_array(Json& holder, const char* key) {
    if (!holder.is_object()) return {};
    auto& obj = holder.get_ref<Json::object_t&>();
    const auto it = obj.find(key);
    if (it == obj.end() || !it->second.is_array()) return {};
    std::vector<Json> taken = std::move(it->second.get_ref<Json::array_t&>());
    it->second = Json::array();
    return taken;
}

std::vector<Json> take_children(Json& layer) {
    if (!layer.is_object()) return {};
    auto& obj = layer.get_ref<Json::object_t&>();
    const auto it = obj.find("content");
    if (it == obj.end()) return {};
    return take_array(it->second, "children");
}

}  // namespace

std::expected<std::vector<LayerM>, FormatError> read_layer_list(std::vector<Json>& elements) {
    std::vector<LayerM> out;
    out.reserve(elements.size());
    for (Json& element : elements) {
        std::vector<Json> taken = take_children(element);
        auto children = read_layer_list(taken);
        if (!children) return std::unexpected(std::move(children.error()));
        std::vector<Json>().swap(taken);
        auto layer = records::read_value<LayerM>(element);
        if (!layer) return std::unexpected(FormatError::json(layer.error().message()));
        if (auto* group = std::get_if<GroupContentM>(&layer->content)) group->children = std::move(*children);
        // Free the element's tree as soon as it has been read.
        element = Json();
        out.push_back(std::move(*layer));
    }
    return out;
}

std::expected<Manifest, FormatError> read_manifest_text(std::string_view text) {
    if (!json_nesting_within(text, kMaxJsonNesting))
        return std::unexpected(
            FormatError::limit_exceeded(fmt::format("manifest JSON nested deeper than {} levels", kMaxJsonNesting)));
    auto tree = records::parse_json(text);
    if (!tree) return std::unexpected(FormatError::json(tree.error().message()));
    if (auto ok = check_format_version(*tree); !ok) return std::unexpected(std::move(ok.error()));

    std::vector<Json> layers;
    if (auto& root = tree->get_ref<Json::object_t&>(); root.contains("document"))
        layers = take_array(root.at("document"), "layers");

    auto manifest = records::read_value<Manifest>(*tree);
    if (!manifest) return std::unexpected(FormatError::json(manifest.error().message()));
    *tree = Json();
    auto list = read_layer_list(layers);
    if (!list) return std::unexpected(std::move(list.error()));
    manifest->document.layers = std::move(*list);
    return std::move(*manifest);
}

std::expected<Manifest, FormatError> read_manifest_json(const EntrySource& source, std::uint64_t max_manifest_bytes) {
    auto bytes = source.read_entry(kManifestEntry, max_manifest_bytes);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return read_manifest_text(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace lf::format::manifest
