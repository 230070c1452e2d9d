#pragma once
// Pattern lists of the preset commands: ids for names, patterns missing from a document.

#include <string>
#include <vector>

#include "doc/document.h"

#include "commands/engine_names.h"

namespace lf::commands {

std::vector<std::string> pattern_ids_for_names(const std::vector<std::string>& names,
                                               const std::vector<doc::DocumentPattern>& patterns);
std::vector<doc::DocumentPattern> patterns_missing_from(const std::vector<doc::DocumentPattern>& source,
                                                        const std::vector<doc::DocumentPattern>& destination);

}  // namespace lf::commands
