#include "io/interchange_error.h"

#include <fmt/core.h>

namespace lf::io {

namespace {

struct Text {
    std::string operator()(const psd::PsdError& e) const { return fmt::format("PSD: {}", e.message()); }
    std::string operator()(const codecs::CodecError& e) const { return fmt::format("codec: {}", e.message()); }
    std::string operator()(const UnknownFormat& e) const { return fmt::format("unknown file format: {}", e.name); }
    std::string operator()(const Unsupported& e) const { return fmt::format("unsupported: {}", e.text); }
    std::string operator()(const format::FormatError& e) const { return fmt::format("brloom: {}", e.message()); }
    std::string operator()(const raw::RawError& e) const { return e.message(); }
    std::string operator()(const Cancelled&) const { return "cancelled"; }
};

}  // namespace

std::string InterchangeError::message() const { return std::visit(Text{}, value); }

InterchangeError image_too_large() { return InterchangeError::unsupported("image too large"); }

InterchangeError not_enough_memory(std::uint64_t bytes) {
    return InterchangeError::unsupported(fmt::format("not enough memory for a {} MB image", bytes >> 20));
}

}  // namespace lf::io
