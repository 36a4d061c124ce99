// The current keyboard layout and what its keys type.
#include <string>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

// UCKeyTranslate's modifier state is the event modifiers shifted down by 8.
constexpr std::uint32_t kShift = 0x0200 >> 8;

TEST_F(ContractTest, TheUsLayoutsBracketKeysTypeBrackets) {
  auto& text = platform().textInput;
  auto source = text.copyCurrentKeyboardLayoutInputSource();
  // Falls back to the current ASCII-capable layout when there is no current keyboard layout.
  if (!source) source = text.copyCurrentASCIICapableKeyboardLayoutInputSource();
  ASSERT_NE(source, nullptr);
  const auto layout = text.unicodeKeyLayoutData(*source);
  ASSERT_TRUE(layout.has_value());
  ASSERT_FALSE(layout->empty());
  const auto keyboard = text.keyboardType();

  // Translates one key press with dead keys turned off and room for up to 4 UTF-16 units; a
  // nonzero status returns "<error>", so the comparison shows it.
  auto type = [&](std::uint16_t keyCode, std::uint32_t modifiers) {
    std::uint32_t deadKeys = 0;
    auto result = text.translate(*layout, keyCode, platform::KeyAction::down, modifiers, keyboard,
                                 platform::kTranslateNoDeadKeysMask, deadKeys, 4);
    return result.status == 0 ? result.text : u"<error>";
  };
  // Probes the q, a and quote keys by key code; a layout that types anything else is not treated
  // as U.S.
  if (type(0x0C, 0) != u"q" || type(0x00, 0) != u"a" || type(0x27, 0) != u"'")
    GTEST_SKIP() << "the current layout is not U.S.";
  struct Case {
    std::uint16_t keyCode;
    std::uint32_t modifiers;
    std::u16string typed;
  };
  const Case cases[] = {
      {platform::key_code::ansiLeftBracket, 0, u"["},
      {platform::key_code::ansiRightBracket, 0, u"]"},
      {platform::key_code::ansiLeftBracket, kShift, u"{"},
      {platform::key_code::ansiRightBracket, kShift, u"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyCode);
    EXPECT_EQ(type(c.keyCode, c.modifiers), c.typed);
  }
}

}  // namespace
}  // namespace tollwick::contract
