#include "raw/raw_error.h"

#include <fmt/core.h>

namespace lf::raw {

std::string RawError::message() const {
    switch (kind) {
        case Kind::NotRaw: return "not a camera raw file";
        case Kind::Unsupported: return fmt::format("unsupported camera raw: {}", text);
        case Kind::Malformed: return fmt::format("malformed camera raw: {}", text);
        case Kind::LimitExceeded: return fmt::format("camera raw exceeds limits: {}", text);
    }
    return "not a camera raw file";
}

}  // namespace lf::raw
