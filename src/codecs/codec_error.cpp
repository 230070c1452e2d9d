#include "codecs/codec_error.h"

#include <fmt/format.h>

namespace lf::codecs {

std::string CodecError::message() const {
    switch (kind) {
        case Kind::Unrecognized: return "unrecognized image format";
        case Kind::Unsupported: return fmt::format("{}: {}", variant_name(format), text);
        case Kind::Malformed: return fmt::format("{}: malformed data: {}", variant_name(format), text);
        case Kind::LimitExceeded: return fmt::format("limit exceeded: {}", text);
        case Kind::EncodeFailed: return fmt::format("{}: encode failed: {}", variant_name(format), text);
        case Kind::InvalidImage: return fmt::format("invalid image: {}", text);
    }
    return "unrecognized image format";
}

std::string DecodeNote::message() const {
    switch (kind) {
        case Kind::FirstFrameOnly:
            return count ? fmt::format("only the first of {} frames was imported", *count)
                         : std::string("only the first frame of the animation was imported");
        case Kind::FirstPageOnly:
            return count ? fmt::format("only the first of {} pages was imported", *count)
                         : std::string("only the first page of the file was imported");
        case Kind::Truncated:
            return fmt::format("{} data ends early (the file is truncated or damaged); part of the image is missing",
                               display_name(format));
        case Kind::DeepFlattened:
            return fmt::format(
                "{} deep data was composited into a flat image (up to {} samples per pixel); per-pixel depth is not kept",
                display_name(format), count.value_or(0));
    }
    return {};
}

}  // namespace lf::codecs
