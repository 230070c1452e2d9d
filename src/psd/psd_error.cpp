#include "psd/psd_error.h"

#include <fmt/format.h>

namespace lf::psd {

std::string PsdError::message() const {
    switch (kind) {
        case Kind::UnexpectedEnd:
            return fmt::format("unexpected end of data at offset {} (needed {} more bytes)", offset, needed);
        case Kind::InvalidSignature:
            return fmt::format("invalid signature [{}, {}, {}, {}], expected {}", found[0], found[1], found[2], found[3],
                               text);
        case Kind::UnsupportedVersion: return fmt::format("unsupported file version {}", version);
        case Kind::LimitExceeded: return "limit exceeded: " + text;
        case Kind::InvalidData: return "invalid data: " + text;
        case Kind::DecompressionFailed: return "decompression failed: " + text;
        case Kind::Unsupported: return "unsupported: " + text;
    }
    return text;
}

PsdError PsdError::unexpected_end(std::uint64_t offset, std::uint64_t needed) {
    PsdError e;
    e.kind = Kind::UnexpectedEnd;
    e.offset = offset;
    e.needed = needed;
    return e;
}

PsdError PsdError::invalid_signature(std::array<std::uint8_t, 4> found, std::string expected) {
    PsdError e;
    e.kind = Kind::InvalidSignature;
    e.found = found;
    e.text = std::move(expected);
    return e;
}

PsdError PsdError::unsupported_version(std::uint16_t version) {
    PsdError e;
    e.kind = Kind::UnsupportedVersion;
    e.version = version;
    return e;
}

namespace {
PsdError with_text(PsdError::Kind kind, std::string text) {
    PsdError e;
    e.kind = kind;
    e.text = std::move(text);
    return e;
}
}  // namespace

PsdError PsdError::limit(std::string text) { return with_text(Kind::LimitExceeded, std::move(text)); }
PsdError PsdError::invalid(std::string text) { return with_text(Kind::InvalidData, std::move(text)); }
PsdError PsdError::decompression(std::string text) { return with_text(Kind::DecompressionFailed, std::move(text)); }
PsdError PsdError::unsupported(std::string text) { return with_text(Kind::Unsupported, std::move(text)); }

}  // namespace lf::psd
