#include "format/format_error.h"

#include <utility>

#include <fmt/format.h>

namespace lf::format {

std::string FormatError::message() const {
    switch (kind) {
        case FormatErrorKind::Corrupt: return "corrupt .brloom bundle: " + detail;
        case FormatErrorKind::Unsupported: return "unsupported .brloom feature: " + detail;
        case FormatErrorKind::NewerVersion:
            return fmt::format("bundle written by a newer version (format {}, this build reads up to {})", format,
                               reads_up_to);
        case FormatErrorKind::LimitExceeded: return "limit exceeded: " + detail;
        case FormatErrorKind::Io: return "I/O: " + io.message();
        case FormatErrorKind::Json: return "manifest JSON: " + detail;
    }
    return detail;
}

namespace {

FormatError with_detail(FormatErrorKind kind, std::string text) {
    FormatError e;
    e.kind = kind;
    e.detail = std::move(text);
    return e;
}

}  // namespace

FormatError FormatError::corrupt(std::string text) { return with_detail(FormatErrorKind::Corrupt, std::move(text)); }

FormatError FormatError::unsupported(std::string text) { return with_detail(FormatErrorKind::Unsupported, std::move(text)); }

FormatError FormatError::newer_version(std::uint32_t format, std::uint32_t reads_up_to) {
    FormatError e;
    e.kind = FormatErrorKind::NewerVersion;
    e.format = format;
    e.reads_up_to = reads_up_to;
    return e;
}

FormatError FormatError::limit_exceeded(std::string text) { return with_detail(FormatErrorKind::LimitExceeded, std::move(text)); }

FormatError FormatError::io_error(IoError error) {
    FormatError e;
    e.kind = FormatErrorKind::Io;
    e.io = std::move(error);
    return e;
}

FormatError FormatError::json(std::string text) { return with_detail(FormatErrorKind::Json, std::move(text)); }

}  // namespace lf::format
