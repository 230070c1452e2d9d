#include "plugins/plugin_error.h"

#include <fmt/format.h>

namespace lf::plugins {

namespace {

// The id between double quotation marks, with quotes, backslashes and control
// characters escaped so that any id reads back unambiguously.
std::string quoted(const std::string& id) {
    std::string out = "\"";
    for (unsigned char c : id) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\u{{{:x}}}", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::string PluginError::message() const {
    switch (kind) {
        case Kind::InvalidModule: return "not a valid plug-in module: " + text;
        case Kind::Abi: return "plug-in ABI: " + text;
        case Kind::Manifest: return "plug-in manifest: " + text;
        case Kind::Trapped: return "plug-in trapped: " + text;
        case Kind::Exceeded: return "plug-in exceeded its " + text;
        case Kind::Params: return "plug-in parameters: " + text;
        case Kind::Failed: return "plug-in failed: " + text;
        case Kind::NotInstalled: return "no plug-in " + quoted(text) + " is installed";
        case Kind::Other: return text;
    }
    return text;
}

}  // namespace lf::plugins
