#include "doc/display_name.h"

namespace lf::doc {

std::string_view display_name(std::string_view name) {
    while (!name.empty() && name.back() == '\0') name.remove_suffix(1);
    if (name.starts_with("$$$/")) {
        const auto eq = name.find('=', 4);
        if (eq != std::string_view::npos) return name.substr(eq + 1);
    }
    return name;
}

}  // namespace lf::doc
