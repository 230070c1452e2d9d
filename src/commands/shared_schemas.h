#pragma once

#include "commands/engine_names.h"
// Schema texts shared by several family tables.

namespace lf::commands::families {

// The edit command of the grouped preset libraries (shapes, styles, gradients,
// patterns).
inline constexpr char kGroupedPresetEditSchema[] =
    R"({"action":"rename|delete|move|newGroup|renameGroup|deleteGroup","preset":name|[names] (rename/delete/move),"group":name? (narrows the lookup; the group for renameGroup/deleteGroup),"name":str (rename: new name; newGroup/renameGroup: group name),"to":group (move),"index":n? (move)})";

}  // namespace lf::commands::families
