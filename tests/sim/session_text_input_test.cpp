/*
 * Tests layout selection and translation in SessionTextInput. The type helper fetches a source's
 * key layout data and translates one key-down with dead keys suppressed and room for four units.
 * It gives a character only when the status is zero and exactly one unit comes out. keyFor scans
 * key codes 0 to 127 on the current layout. Selecting a layout changes what later sources
 * translate, and the ASCII-capable source follows the last ASCII layout chosen.
 */
#include "sim/app/session_text_input.h"

#include <gtest/gtest.h>

#include <optional>

namespace tollwick::sim {
namespace {

// These are the modifier bits passed to translate here, and the tests also pass 4 for Caps Lock.
constexpr std::uint32_t kCommand = 1;
constexpr std::uint32_t kShift = 2;

struct SessionTextInputTest : ::testing::Test {
  std::optional<char16_t> type(platform::InputSource& source, std::uint16_t key,
                               std::uint32_t modifiers = kCommand) {
    auto data = input.unicodeKeyLayoutData(source);
    if (!data) return std::nullopt;
    std::uint32_t dead = 0;
    auto r = input.translate(*data, key, platform::KeyAction::down, modifiers, input.keyboardType(),
                             platform::kTranslateNoDeadKeysMask, dead, 4);
    if (r.status != 0 || r.text.size() != 1) return std::nullopt;
    return r.text[0];
  }
  // Lowest key code that types c with Command held, as a bracket lookup scans.
  std::optional<std::uint16_t> keyFor(char16_t c) {
    auto source = input.copyCurrentKeyboardLayoutInputSource();
    for (std::uint16_t k = 0; k < 128; ++k)
      if (type(*source, k) == c) return k;
    return std::nullopt;
  }
  SessionTextInput input;
};

TEST_F(SessionTextInputTest, BracketKeysWithCommandFollowTheLayout) {
  struct Case {
    const char* layout;
    std::optional<std::uint16_t> open, close;
  } cases[] = {{"U.S.", 33, 30},
               {"Dvorak", 27, 24},
               {"Dvorak - QWERTY ⌘", 33, 30},
               {"Italian", std::nullopt, std::nullopt},
               {"Russian", std::nullopt, std::nullopt}};
  // Italian and Russian expect nullopt because no key code from 0 to 127 types the bracket with
  // Command held.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    ASSERT_TRUE(input.selectLayout(c.layout));
    EXPECT_EQ(input.currentLayout(), c.layout);
    EXPECT_EQ(keyFor(u'['), c.open);
    EXPECT_EQ(keyFor(u']'), c.close);
  }
}

TEST_F(SessionTextInputTest, AsciiCapableSourceIsTheLastAsciiLayoutSelected) {
  // An unknown name is refused and leaves the default U.S. layout current.
  EXPECT_FALSE(input.selectLayout("Klingon"));
  EXPECT_EQ(input.currentLayout(), "U.S.");
  input.selectLayout("Dvorak");
  input.selectLayout("Russian");
  // Russian is current but not ASCII-capable, so the ASCII source stays Dvorak, where key 27 types
  // '['.
  EXPECT_EQ(input.currentASCIICapableLayout(), "Dvorak");
  auto ascii = input.copyCurrentASCIICapableKeyboardLayoutInputSource();
  EXPECT_EQ(type(*ascii, 27), u'[');
  auto current = input.copyCurrentKeyboardLayoutInputSource();
  EXPECT_EQ(type(*current, 33), u'х');
}

TEST_F(SessionTextInputTest, TranslateKeepsUCKeyTranslateContract) {
  auto us = input.copyCurrentKeyboardLayoutInputSource();
  auto data = *input.unicodeKeyLayoutData(*us);
  std::uint32_t dead = 7;
  // A key-up yields no text, reports success, and clears the dead-key state even though it started
  // at 7.
  auto up = input.translate(data, 33, platform::KeyAction::up, kCommand, 40, 1, dead, 4);
  EXPECT_EQ(up.status, 0);
  EXPECT_TRUE(up.text.empty());
  EXPECT_EQ(dead, 0u);
  EXPECT_EQ(type(*us, 33, kCommand | kShift), u'{');
  input.selectLayout("Dvorak - QWERTY ⌘");
  auto qwertyCommand = input.copyCurrentKeyboardLayoutInputSource();
  EXPECT_EQ(type(*qwertyCommand, 33, 0), u'/');  // Dvorak without Command
  EXPECT_EQ(type(*qwertyCommand, 33), u'[');     // U.S. with it
  EXPECT_EQ(type(*us, 0, 4), u'A');              // Caps Lock raises letters
  EXPECT_EQ(type(*us, 18, 4), u'1');             // but not digits
  EXPECT_EQ(type(*us, 127), std::nullopt);       // a key that types nothing
  // A zero output limit reports kOutputBufferTooSmall, and data that is not layout data reports
  // kParamErr.
  auto small = input.translate(data, 33, platform::KeyAction::down, kCommand, 40, 1, dead, 0);
  EXPECT_EQ(small.status, SessionTextInput::kOutputBufferTooSmall);
  platform::Data garbage{1, 2, 3};
  auto bad = input.translate(garbage, 33, platform::KeyAction::down, kCommand, 40, 1, dead, 4);
  EXPECT_EQ(bad.status, SessionTextInput::kParamErr);
}

}  // namespace
}  // namespace tollwick::sim
