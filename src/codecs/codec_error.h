#pragma once
// The one error of every reader and writer, and the notes a reader leaves on a
// decoded image about what it could not keep.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "codecs/image_format.h"

namespace lf::codecs {

struct CodecError {
    enum class Kind : std::uint8_t { Unrecognized, Unsupported, Malformed, LimitExceeded, EncodeFailed, InvalidImage };
    Kind kind = Kind::Unrecognized;
    ImageFormat format = ImageFormat::Png;  // meaningful for Unsupported, Malformed, EncodeFailed
    std::string text;

    static CodecError unrecognized() { return {Kind::Unrecognized, ImageFormat::Png, {}}; }
    static CodecError unsupported(ImageFormat f, std::string t) { return {Kind::Unsupported, f, std::move(t)}; }
    static CodecError malformed(ImageFormat f, std::string t) { return {Kind::Malformed, f, std::move(t)}; }
    static CodecError limit(std::string t) { return {Kind::LimitExceeded, ImageFormat::Png, std::move(t)}; }
    static CodecError encode_failed(ImageFormat f, std::string t) { return {Kind::EncodeFailed, f, std::move(t)}; }
    static CodecError invalid(std::string t) { return {Kind::InvalidImage, ImageFormat::Png, std::move(t)}; }

    // The displayed text; formats appear by their variant name ("Tiff").
    std::string message() const;
    bool operator==(const CodecError& o) const {
        return kind == o.kind && text == o.text &&
               (format == o.format || kind == Kind::Unrecognized || kind == Kind::LimitExceeded ||
                kind == Kind::InvalidImage);
    }
};

template <class T>
using CodecResult = std::expected<T, CodecError>;

struct DecodeNote {
    enum class Kind : std::uint8_t { FirstFrameOnly, FirstPageOnly, Truncated, DeepFlattened };
    Kind kind = Kind::FirstFrameOnly;
    ImageFormat format = ImageFormat::Png;  // Truncated, DeepFlattened
    std::optional<std::uint32_t> count;     // frames, pages or samples per pixel

    static DecodeNote first_frame_only(std::optional<std::uint32_t> frames) { return {Kind::FirstFrameOnly, ImageFormat::Png, frames}; }
    static DecodeNote first_page_only(std::optional<std::uint32_t> pages) { return {Kind::FirstPageOnly, ImageFormat::Png, pages}; }
    static DecodeNote truncated(ImageFormat f) { return {Kind::Truncated, f, std::nullopt}; }
    static DecodeNote deep_flattened(ImageFormat f, std::uint32_t samples) { return {Kind::DeepFlattened, f, samples}; }

    // The displayed text; formats appear by their display name ("TIFF").
    std::string message() const;
    bool operator==(const DecodeNote&) const = default;
};

}  // namespace lf::codecs
