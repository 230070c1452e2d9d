#pragma once
// The one error of every import and export. A loss that can be described is a
// note beside the result; an InterchangeError means nothing was produced.

#include <expected>
#include <string>
#include <variant>

#include "codecs/codec_error.h"
#include "format/format_error.h"
#include "psd/psd_error.h"
#include "raw/raw_error.h"

namespace lf::io {

struct UnknownFormat {
    std::string name;  // the path or extension the format was looked up by
    bool operator==(const UnknownFormat&) const = default;
};
struct Unsupported {
    std::string text;
    bool operator==(const Unsupported&) const = default;
};
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};

struct InterchangeError {
    // In this order: "PSD: {}", "codec: {}", "unknown file format: {}",
    // "unsupported: {}", "brloom: {}", the raw error's own text, "cancelled".
    std::variant<psd::PsdError, codecs::CodecError, UnknownFormat, Unsupported, format::FormatError, raw::RawError,
                 Cancelled>
        value;

    InterchangeError(psd::PsdError e) : value(std::move(e)) {}
    InterchangeError(codecs::CodecError e) : value(std::move(e)) {}
    InterchangeError(format::FormatError e) : value(std::move(e)) {}
    InterchangeError(raw::RawError e) : value(std::move(e)) {}
    InterchangeError(UnknownFormat e) : value(std::move(e)) {}
    InterchangeError(Unsupported e) : value(std::move(e)) {}
    InterchangeError(Cancelled e) : value(e) {}

    static InterchangeError unsupported(std::string text) { return Unsupported{std::move(text)}; }
    static InterchangeError unknown_format(std::string name) { return UnknownFormat{std::move(name)}; }
    static InterchangeError cancelled() { return Cancelled{}; }

    template <class T>
    const T* as() const { return std::get_if<T>(&value); }
    template <class T>
    bool is() const { return std::holds_alternative<T>(value); }

    std::string message() const;
    bool operator==(const InterchangeError&) const = default;
};

template <class T>
using IoResult = std::expected<T, InterchangeError>;

// "unsupported: image too large": a pixel or byte count overflowed.
InterchangeError image_too_large();
// "unsupported: not enough memory for a {} MB image" (bytes >> 20).
InterchangeError not_enough_memory(std::uint64_t bytes);

}  // namespace lf::io
