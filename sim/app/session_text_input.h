// The session's keyboard layouts: "U.S.", "Dvorak", "Dvorak - QWERTY ⌘"
// (U.S. while Command is held), "Italian" (no bracket keys without Option)
// and "Russian" (not ASCII-capable). Each layout's
// data is an opaque byte table that only translate() reads, as
// UCKeyTranslate reads 'uchr' data. Any thread.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_input.h"

namespace tollwick::sim {

class SessionTextInput : public platform::TextInput {
 public:
  // UCKeyTranslate's status codes that the session uses.
  static constexpr int kParamErr = -50;
  static constexpr int kOutputBufferTooSmall = -25340;
  // LMGetKbdType of the session's keyboard (an ANSI keyboard).
  static constexpr std::uint32_t kKeyboardType = 40;

  SessionTextInput();

  std::unique_ptr<platform::InputSource> copyCurrentKeyboardLayoutInputSource() override;
  std::unique_ptr<platform::InputSource> copyCurrentASCIICapableKeyboardLayoutInputSource()
      override;
  std::optional<platform::Data> unicodeKeyLayoutData(platform::InputSource& source) override;
  std::uint32_t keyboardType() override;
  // Down and auto-key give the key's character with Shift (2) or Caps Lock (4)
  // applied; Command (1) without Shift reads the layout's Command layer;
  // Option (8) and Control (16) leave it as typed. Up types nothing. No dead
  // keys.
  platform::KeyTranslation translate(const platform::Data& layout, std::uint16_t keyCode,
                                     platform::KeyAction action, std::uint32_t modifierKeyState,
                                     std::uint32_t keyboardType, std::uint32_t options,
                                     std::uint32_t& deadKeyState, std::size_t maxLength) override;

  // False for an unknown layout name.
  bool selectLayout(const std::string& name);
  std::string currentLayout() const;
  // Counts changes of the current layout (the machine file keeps it).
  std::uint64_t layoutChanges() const { return layoutChanges_.load(); }
  std::string currentASCIICapableLayout() const;
  // Every layout name, with whether it is ASCII-capable.
  std::vector<std::pair<std::string, bool>> layouts() const;

 private:
  struct Layout {
    bool asciiCapable = true;
    platform::Data data;
  };
  std::unique_ptr<platform::InputSource> sourceFor(const std::string& name) const;

  mutable std::mutex mutex_;
  std::atomic<std::uint64_t> layoutChanges_{0};
  std::map<std::string, Layout> layouts_;
  std::string current_ = "U.S.";
  std::string currentAscii_ = "U.S.";
};

}  // namespace tollwick::sim
