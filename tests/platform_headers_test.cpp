// The contract's event masks. (That each header compiles on its
// own is checked by the build: one translation unit a header.)
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace tollwick::platform {
namespace {

TEST(EventMaskTest, OneBitPerTypeBelow64) {
  EXPECT_EQ(maskOf({22}), 0x400000u);
  EXPECT_EQ(maskOf({25, 26}), 0x6000000u);
  EXPECT_EQ(maskOf({22, 25, 26}), 0x6400000u);
  EXPECT_EQ(maskOf({5, 6, 7, 27}), 0x80000E0u);
  EXPECT_EQ(maskOf({64, 0xFFFFFFFE}), 0u);
}

}  // namespace
}  // namespace tollwick::platform
