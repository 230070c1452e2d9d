#pragma once
// Preferences by path. A path is "section.key" into the preferences tree
// (preferences_to_json); "shortcuts.<command id>" and "menus.colors.<command
// id>" take everything after their prefix as one key, since command ids hold
// dots. Every change writes the record as a tree, places the value and reads
// the tree back through the record's reader: only a record that reads back
// replaces the old one, so a change is whole or not at all.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/defaults.h"
#include "engine/preferences.h"

namespace lf::engine {

class Engine;

// ---- shortcut text ------------------------------------------------------------------------

// The canonical text of a key chord ("cmd+shift+n" → "Cmd+Shift+N"): modifiers
// in the order Cmd, Ctrl, Alt, Shift, then one key; none for a text that is no
// shortcut.
std::optional<std::string> format_shortcut(std::string_view text);

// ---- paths and value tables --------------------------------------------------------------

// The value at `path`, or null when nothing is there.
const nlohmann::json* pref_tree_get(const nlohmann::json& tree, std::string_view path);
// Replaces the value at `path`; only shortcut and menu colour entries may be
// added. The refusal text otherwise.
std::expected<void, std::string> pref_tree_set(nlohmann::json& tree, std::string_view path, nlohmann::json value);

struct PrefRange {
    double minimum;
    double maximum;
};
// The inclusive range of a numeric key.
std::optional<PrefRange> pref_key_list(std::string_view path);
// The allowed names of an enumerated key, in their order.
std::optional<std::span<const std::string_view>> pref_enum_values(std::string_view path);
// True when the key holds a #rrggbb colour.
bool pref_color_value(std::string_view path);
// "#rrggbb" (blanks around and any number of leading "#" allowed) as bytes.
std::optional<std::array<std::uint8_t, 3>> parse_hex_color(std::string_view text);

// ---- reading -----------------------------------------------------------------------------------

// A copy of the record's value at `path`, or none.
std::optional<nlohmann::json> pref_value_json(const Preferences& prefs, std::string_view path);
// The preferences tree with `colorSettings` added.
nlohmann::json preferences_view_json(const Engine& engine);
// The shortcut a command shows: the override (none when it is empty), else the default.
std::optional<std::string> shortcut_override(const Preferences& prefs, std::string_view command,
                                             std::optional<std::string_view> default_shortcut);

// ---- writing -----------------------------------------------------------------------------------

// Sets one value with its checks; the record is replaced only on success.
std::expected<void, std::string> set_pref_value(Preferences& prefs, std::string_view path, const nlohmann::json& value);
// Resets the whole record (empty path) or one path to its default.
std::expected<void, std::string> reset_pref_value(Preferences& prefs, std::string_view path);
// Sets a value, a whole section or a patch of keys in the engine, colour
// settings included; on success the preferences revision grows by one.
std::expected<void, std::string> apply_pref_value(Engine& engine, std::string_view path, const nlohmann::json& value);

// Resolves the working spaces and the monitor profile (built-in keys or ICC
// files) and checks their colour spaces and the rendering intent.
std::expected<void, std::string> validate_color_settings(const ColorSettings& settings);

}  // namespace lf::engine
