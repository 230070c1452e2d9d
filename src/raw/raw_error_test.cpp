#include "raw/raw_error.h"

#include <gtest/gtest.h>

namespace lf::raw {
namespace {

TEST(RawError, DisplayTexts) {
    EXPECT_EQ(RawError::not_raw().message(), "not a camera raw file");
    EXPECT_EQ(RawError::unsupported("CR3").message(), "unsupported camera raw: CR3");
    EXPECT_EQ(RawError::malformed("strip offset past the end").message(),
              "malformed camera raw: strip offset past the end");
    EXPECT_EQ(RawError::limit("too many pixels").message(), "camera raw exceeds limits: too many pixels");
}

}  // namespace
}  // namespace lf::raw
