#pragma once
// The command lists the engine's road must honour, written out as the
// editor's behaviour defines them. The traits of every registered descriptor
// are checked against them (command_traits_test.cpp), and the tests that make
// descriptors of their own give them the traits these lists name.

#include <algorithm>
#include <iterator>
#include <string_view>

#include "engine/command.h"

namespace lf::commands::test {

// Commands that take a channel or mask `target`.
inline bool listed_takes_target(std::string_view id) {
    static constexpr std::string_view exact[] = {
        "plugin.run",           "edit.fill",         "edit.fillForeground", "edit.fillBackground",
        "edit.fillForegroundPreserve", "edit.fillBackgroundPreserve", "image.applyImage", "paint.stroke",
        "paint.pencil",         "paint.bucket",      "paint.gradient",      "paint.mixerBrush",
        "paint.cloneStamp",     "paint.spotHealing", "paint.healingBrush",  "paint.historyBrush",
        "paint.blur",           "paint.sharpen",     "paint.smudge",        "paint.sponge",
        "paint.dodge",          "paint.burn"};
    if (id.starts_with("filter.") || id.starts_with("image.adjustments.")) return true;
    return std::find(std::begin(exact), std::end(exact), id) != std::end(exact);
}

// The adjustment kinds a layer-mask target accepts.
inline bool listed_adjustment_kind(std::string_view kind) {
    static constexpr std::string_view kinds[] = {
        "brightnessContrast", "levels",      "curves",   "exposure",  "vibrance",    "hueSaturation",
        "colorBalance",       "blackWhite",  "photoFilter", "channelMixer", "invert", "posterize",
        "threshold",          "gradientMap", "selectiveColor", "colorLookup"};
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

// Commands usable while a job runs on the active document.
inline bool listed_busy_exempt(std::string_view id) {
    static constexpr std::string_view prefixes[] = {"jobs.", "view.", "tools.", "window.", "help.", "brush.presets.",
                                                    "gradient.presets."};
    static constexpr std::string_view exact[] = {"file.new",       "file.close",       "file.closeAll",
                                                 "edit.menus",     "edit.preferences", "edit.colorSettings",
                                                 "edit.keyboardShortcuts"};
    for (auto p : prefixes) {
        if (id.starts_with(p)) return true;
    }
    return std::find(std::begin(exact), std::end(exact), id) != std::end(exact);
}

// The traits the lists give command `id`; `registered` says whether it is a
// command of the registry (a filter's mask target rule holds for those only).
inline engine::CommandTraits listed_traits(std::string_view id, bool registered) {
    engine::CommandTraits t;
    t.takes_target = listed_takes_target(id);
    constexpr std::string_view layer_prefix = "layer.newAdjustmentLayer.";
    constexpr std::string_view image_prefix = "image.adjustments.";
    if (id.starts_with(layer_prefix)) t.adjustment_kind = id.substr(layer_prefix.size());
    if (id.starts_with(image_prefix)) t.adjustment_kind = id.substr(image_prefix.size());
    t.mask_target_on_layer = (id.starts_with(image_prefix) && listed_adjustment_kind(id.substr(image_prefix.size()))) ||
                             (id.starts_with("filter.") && registered);
    t.busy_exempt = listed_busy_exempt(id);
    if (id == "edit.undo" || id == "edit.stepBackward") {
        t.floating = engine::FloatingRule::Return;
    } else if (id == "select.float" || id == "select.drop" || id.starts_with("view.") || id.starts_with("window.") ||
               id.starts_with("help.") || id.starts_with("prefs.")) {
        t.floating = engine::FloatingRule::Keep;
    }
    t.precondition_on_layer_param = id.starts_with("layer.smartFilter.");
    return t;
}

}  // namespace lf::commands::test
