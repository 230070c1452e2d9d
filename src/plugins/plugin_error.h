#pragma once
// The one error type of the plug-in host. Every kind carries one text; the
// display text is the kind's prefix followed by that text.

#include <string>

namespace lf::plugins {

struct PluginError {
    enum class Kind {
        InvalidModule,
        Abi,
        Manifest,
        Trapped,
        Exceeded,
        Params,
        Failed,
        NotInstalled,
        Other,
    };
    Kind kind = Kind::Other;
    std::string text;

    std::string message() const;
    bool operator==(const PluginError&) const = default;
};

}  // namespace lf::plugins
