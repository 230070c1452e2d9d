#pragma once
// The I/O error of file operations: a kind that callers branch on and the text
// shown to the user. Operating-system errors keep their errno; their text is
// the system's message for it.

#include <cstdint>
#include <string>
#include <system_error>

namespace lf::format {

enum class IoErrorKind : std::uint8_t {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    ReadOnlyFilesystem,
    StorageFull,
    CrossesDevices,
    InvalidInput,
    Interrupted,
    WriteZero,
    Other,
};

struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::string text;
    int os_code = 0;  // errno of an operating-system error, 0 otherwise

    std::string message() const { return text; }
    bool operator==(const IoError&) const = default;

    // The error for errno `code`, with the system's message as its text.
    static IoError from_errno(int code);
    static IoError from_error_code(const std::error_code& ec);
};

// The kind an errno value falls under.
IoErrorKind io_error_kind_of(int code);

}  // namespace lf::format
