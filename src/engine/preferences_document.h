#pragma once
// The stored preferences document (preferences.json): the preferences tree,
// `colorSettings`, `version` 1 and the stored `presets`, in one JSON object.

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lf::engine {

class Engine;

// The document the engine's state writes.
nlohmann::json preferences_json(const Engine& engine);
// Reads a stored document into the engine, bringing documents of earlier
// releases up to date. A document that does not parse or read changes
// nothing and answers "preferences: {reason}".
std::expected<void, std::string> apply_preferences_document(Engine& engine, std::string_view bytes);

}  // namespace lf::engine
