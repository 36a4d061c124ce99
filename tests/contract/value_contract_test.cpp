// Values as the system's object model carries them: every kind and every
// nesting comes back from the store as it went in, equality is the system's
// deep equality, and nesting past the limit is neither written nor read.
#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

using platform::Array;
using platform::Data;
using platform::Dict;
using platform::Value;

TEST_F(ContractTest, EveryKindAndNestingRoundTripsThroughTheStore) {
  auto& defaults = platform().defaults;
  const std::vector<Value> values = {
      Value(true),
      Value(false),
      Value(std::int64_t{-9'007'199'254'740'993}),
      Value(0),
      Value(-0.25),
      Value(1e300),
      Value(""),
      Value("Tollwick ⌘ ü"),
      Value(Data{0, 1, 0xFF}),
      Value(Data{}),
      Value(Array{}),
      Value(Dict{}),
      Value(Array{Value(1), Value("a"), Value(Array{Value(2.5), Value(Dict{{"k", Value(true)}})})}),
      Value(Dict{{"curve", Value(Array{Value(Dict{{"HIDAccelIndex", Value(65536)}})})},
                 {"", Value(Data{7})}}),
  };
  for (const Value& value : values) {
    SCOPED_TRACE(value.describe());
    defaults.setObject("ContractValue", value);
    const auto back = defaults.objectForKey("ContractValue");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, value);
    // The kind is kept too: a boolean stays a boolean, an integer an integer.
    EXPECT_EQ(back->v.index(), value.v.index());
  }
  defaults.removeObject("ContractValue");
}

TEST(ValueContract, EqualityIsTheSystemsDeepEquality) {
  EXPECT_EQ(Value(3), Value(3.0));
  EXPECT_NE(Value(true), Value(1));
  EXPECT_NE(Value(false), Value(0.0));
  EXPECT_EQ(Value(Array{Value(Dict{{"a", Value(1)}})}),
            Value(Array{Value(Dict{{"a", Value(1.0)}})}));
  EXPECT_NE(Value(Array{}), Value());
  EXPECT_NE(Value("1"), Value(1));
}

Value nested(int collections) {
  Value value(1);
  for (int i = 0; i < collections; ++i) value = Value(Array{value});
  return value;
}

TEST_F(ContractTest, NestingPastTheLimitIsNotWritten) {
  auto& defaults = platform().defaults;
  const Value deepest = nested(platform::kMaxValueDepth);
  defaults.setObject("ContractDepth", deepest);
  EXPECT_EQ(defaults.objectForKey("ContractDepth"), std::optional<Value>(deepest));

  // Nor a null inside a collection (a property list has none), nor text that
  // is not UTF-8: the value stored before stays.
  const std::vector<Value> refused = {
      nested(platform::kMaxValueDepth + 1),
      Value(Array{Value(1), Value()}),
      Value(Dict{{"k", Value(std::string("\xFF\xFE"))}}),
  };
  for (const Value& value : refused) {
    SCOPED_TRACE(value.describe());
    defaults.setObject("ContractDepth", value);
    EXPECT_EQ(defaults.objectForKey("ContractDepth"), std::optional<Value>(deepest));
  }
  defaults.removeObject("ContractDepth");
}

}  // namespace
}  // namespace tollwick::contract
