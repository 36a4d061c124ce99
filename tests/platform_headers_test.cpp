// The contract's value types and masks. (That each header compiles on its
// own is checked by the build: one translation unit a header.)
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace tollwick::platform {
namespace {

TEST(ValueTest, DeepEqualityFollowsTheSystem) {
  EXPECT_EQ(Value(3), Value(3.0));
  EXPECT_NE(Value(true), Value(1));
  EXPECT_NE(Value(false), Value(0.0));
  EXPECT_EQ(Value(Array{Value(Dict{{"a", Value(1)}})}),
            Value(Array{Value(Dict{{"a", Value(1.0)}})}));
  EXPECT_NE(Value(Array{}), Value());
  EXPECT_NE(Value("1"), Value(1));
}

TEST(EventMaskTest, OneBitPerTypeBelow64) {
  EXPECT_EQ(maskOf({22}), 0x400000u);
  EXPECT_EQ(maskOf({25, 26}), 0x6000000u);
  EXPECT_EQ(maskOf({22, 25, 26}), 0x6400000u);
  EXPECT_EQ(maskOf({5, 6, 7, 27}), 0x80000E0u);
  EXPECT_EQ(maskOf({64, 0xFFFFFFFE}), 0u);
}

}  // namespace
}  // namespace tollwick::platform
