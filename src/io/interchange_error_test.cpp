#include "io/interchange_error.h"

#include <gtest/gtest.h>

namespace lf::io {
namespace {

TEST(InterchangeError, EveryVariantShowsItsText) {
    const struct {
        InterchangeError error;
        std::string text;
    } cases[] = {
        {psd::PsdError::unexpected_end(12, 4), "PSD: unexpected end of data at offset 12 (needed 4 more bytes)"},
        {codecs::CodecError::unrecognized(), "codec: unrecognized image format"},
        {InterchangeError::unknown_format("C:\\out\\image"), "unknown file format: C:\\out\\image"},
        {InterchangeError::unsupported(""), "unsupported: "},
        {format::FormatError::newer_version(3, 2),
         "brloom: bundle written by a newer version (format 3, this build reads up to 2)"},
        {raw::RawError::not_raw(), "not a camera raw file"},
        {raw::RawError::unsupported("CR3"), "unsupported camera raw: CR3"},
        {InterchangeError::cancelled(), "cancelled"},
        {image_too_large(), "unsupported: image too large"},
        {not_enough_memory(3ull << 20 | 5), "unsupported: not enough memory for a 3 MB image"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text);
    EXPECT_EQ(InterchangeError::cancelled().message().size(), 9u);
    EXPECT_EQ(InterchangeError(raw::RawError::not_raw()).value.index(), 5u);
}

}  // namespace
}  // namespace lf::io
