#pragma once
// The error of every bundle operation. Its display text is the kind's template
// with the payload in place of the braces; callers outside the bundle code show
// a failure by that text.

#include <cstdint>
#include <string>

#include "format/io_error.h"

namespace lf::format {

enum class FormatErrorKind : std::uint8_t {
    Corrupt,        // "corrupt .brloom bundle: {}"
    Unsupported,    // "unsupported .brloom feature: {}"
    NewerVersion,   // "bundle written by a newer version (format {}, this build reads up to {})"
    LimitExceeded,  // "limit exceeded: {}"
    Io,             // "I/O: {}"
    Json,           // "manifest JSON: {}"
};

struct FormatError {
    FormatErrorKind kind = FormatErrorKind::Corrupt;
    // Corrupt, Unsupported, LimitExceeded: the message; Json: the JSON
    // reader's or writer's error text.
    std::string detail;
    // NewerVersion: the version found and the highest version this build reads.
    std::uint32_t format = 0;
    std::uint32_t reads_up_to = 0;
    // Io: the underlying error with its kind.
    IoError io;

    std::string message() const;
    bool operator==(const FormatError&) const = default;

    static FormatError corrupt(std::string text);
    static FormatError unsupported(std::string text);
    static FormatError newer_version(std::uint32_t format, std::uint32_t reads_up_to);
    static FormatError limit_exceeded(std::string text);
    static FormatError io_error(IoError error);
    static FormatError json(std::string text);
};

}  // namespace lf::format
