#include "format/io_error.h"

#include <cerrno>
#include <cstring>

namespace lf::format {

IoErrorKind io_error_kind_of(int code) {
    switch (code) {
        case ENOENT: return IoErrorKind::NotFound;
        case EACCES:
        case EPERM: return IoErrorKind::PermissionDenied;
        case EEXIST: return IoErrorKind::AlreadyExists;
        case EROFS: return IoErrorKind::ReadOnlyFilesystem;
        case ENOSPC:
        case EDQUOT: return IoErrorKind::StorageFull;
        case EXDEV: return IoErrorKind::CrossesDevices;
        case EINVAL: return IoErrorKind::InvalidInput;
        case EINTR: return IoErrorKind::Interrupted;
        default: return IoErrorKind::Other;
    }
}

IoError IoError::from_errno(int code) {
    // std::generic_category().message() is strerror_r without the buffer juggling.
    return IoError{io_error_kind_of(code), std::generic_category().message(code), code};
}

IoError IoError::from_error_code(const std::error_code& ec) {
    if (ec.category() == std::generic_category() || ec.category() == std::system_category()) {
        return from_errno(ec.value());
    }
    return IoError{IoErrorKind::Other, ec.message(), 0};
}

}  // namespace lf::format
