/*
 * Builds one byte table per layout at construction by remapping the U.S. key table, and stores the
 * tables by name. Input sources hand out a copy of a table, and translate() reads it back by key
 * code and modifier plane. mutex_ guards the current and ASCII-capable selections, which
 * selectLayout changes together.
 */
#include "sim/app/session_text_input.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace tollwick::sim {

namespace {

// Layout data: "TWKL", then for each of 128 key codes the unshifted, the
// shifted and the Command UTF-16 unit, little-endian; 0 where the key types
// nothing.
constexpr std::array<std::uint8_t, 4> kMagic{'T', 'W', 'K', 'L'};
constexpr std::size_t kKeys = 128;
constexpr std::size_t kPlanes = 3;
// 4 magic bytes plus 128 keys × 3 planes × 2 bytes gives a table of 772 bytes; translate() rejects
// any other size.
constexpr std::size_t kDataSize = kMagic.size() + kKeys * kPlanes * 2;
// The enumerator values are the plane indexes that offset() multiplies in, so their order fixes
// where each unit is stored.
enum Plane { plain = 0, shifted = 1, command = 2 };

using KeyMap = std::vector<std::pair<std::uint16_t, std::pair<char16_t, char16_t>>>;

// Key codes of the ANSI keyboard's character keys, with what U.S. types there.
const KeyMap& usKeys() {
  // Key codes missing here (10, and every code above 50) stay zero in all planes, so translate()
  // types nothing for them.
  static const KeyMap keys = {
      {0, {u'a', u'A'}},  {1, {u's', u'S'}},   {2, {u'd', u'D'}},   {3, {u'f', u'F'}},
      {4, {u'h', u'H'}},  {5, {u'g', u'G'}},   {6, {u'z', u'Z'}},   {7, {u'x', u'X'}},
      {8, {u'c', u'C'}},  {9, {u'v', u'V'}},   {11, {u'b', u'B'}},  {12, {u'q', u'Q'}},
      {13, {u'w', u'W'}}, {14, {u'e', u'E'}},  {15, {u'r', u'R'}},  {16, {u'y', u'Y'}},
      {17, {u't', u'T'}}, {18, {u'1', u'!'}},  {19, {u'2', u'@'}},  {20, {u'3', u'#'}},
      {21, {u'4', u'$'}}, {22, {u'6', u'^'}},  {23, {u'5', u'%'}},  {24, {u'=', u'+'}},
      {25, {u'9', u'('}}, {26, {u'7', u'&'}},  {27, {u'-', u'_'}},  {28, {u'8', u'*'}},
      {29, {u'0', u')'}}, {30, {u']', u'}'}},  {31, {u'o', u'O'}},  {32, {u'u', u'U'}},
      {33, {u'[', u'{'}}, {34, {u'i', u'I'}},  {35, {u'p', u'P'}},  {36, {u'\r', u'\r'}},
      {37, {u'l', u'L'}}, {38, {u'j', u'J'}},  {39, {u'\'', u'"'}}, {40, {u'k', u'K'}},
      {41, {u';', u':'}}, {42, {u'\\', u'|'}}, {43, {u',', u'<'}},  {44, {u'/', u'?'}},
      {45, {u'n', u'N'}}, {46, {u'm', u'M'}},  {47, {u'.', u'>'}},  {48, {u'\t', u'\t'}},
      {49, {u' ', u' '}}, {50, {u'`', u'~'}},
  };
  return keys;
}

// What another layout types on the keys where U.S. types `from`.
using Remap = std::vector<std::pair<char16_t, std::pair<char16_t, char16_t>>>;

// Keyed by the unshifted U.S. character of a key; a key not listed keeps its U.S. characters.
const Remap& dvorakRemap() {
  static const Remap remap = {
      {u'-', {u'[', u'{'}}, {u'=', {u']', u'}'}}, {u'q', {u'\'', u'"'}}, {u'w', {u',', u'<'}},
      {u'e', {u'.', u'>'}}, {u'r', {u'p', u'P'}}, {u't', {u'y', u'Y'}},  {u'y', {u'f', u'F'}},
      {u'u', {u'g', u'G'}}, {u'i', {u'c', u'C'}}, {u'o', {u'r', u'R'}},  {u'p', {u'l', u'L'}},
      {u'[', {u'/', u'?'}}, {u']', {u'=', u'+'}}, {u's', {u'o', u'O'}},  {u'd', {u'e', u'E'}},
      {u'f', {u'u', u'U'}}, {u'g', {u'i', u'I'}}, {u'h', {u'd', u'D'}},  {u'j', {u'h', u'H'}},
      {u'k', {u't', u'T'}}, {u'l', {u'n', u'N'}}, {u';', {u's', u'S'}},  {u'\'', {u'-', u'_'}},
      {u'z', {u';', u':'}}, {u'x', {u'q', u'Q'}}, {u'c', {u'j', u'J'}},  {u'v', {u'k', u'K'}},
      {u'b', {u'x', u'X'}}, {u'n', {u'b', u'B'}}, {u',', {u'w', u'W'}},  {u'.', {u'v', u'V'}},
      {u'/', {u'z', u'Z'}},
  };
  return remap;
}

const Remap& russianRemap() {
  static const Remap remap = {
      {u'q', {u'й', u'Й'}}, {u'w', {u'ц', u'Ц'}}, {u'e', {u'у', u'У'}},  {u'r', {u'к', u'К'}},
      {u't', {u'е', u'Е'}}, {u'y', {u'н', u'Н'}}, {u'u', {u'г', u'Г'}},  {u'i', {u'ш', u'Ш'}},
      {u'o', {u'щ', u'Щ'}}, {u'p', {u'з', u'З'}}, {u'[', {u'х', u'Х'}},  {u']', {u'ъ', u'Ъ'}},
      {u'a', {u'ф', u'Ф'}}, {u's', {u'ы', u'Ы'}}, {u'd', {u'в', u'В'}},  {u'f', {u'а', u'А'}},
      {u'g', {u'п', u'П'}}, {u'h', {u'р', u'Р'}}, {u'j', {u'о', u'О'}},  {u'k', {u'л', u'Л'}},
      {u'l', {u'д', u'Д'}}, {u';', {u'ж', u'Ж'}}, {u'\'', {u'э', u'Э'}}, {u'z', {u'я', u'Я'}},
      {u'x', {u'ч', u'Ч'}}, {u'c', {u'с', u'С'}}, {u'v', {u'м', u'М'}},  {u'b', {u'и', u'И'}},
      {u'n', {u'т', u'Т'}}, {u'm', {u'ь', u'Ь'}}, {u',', {u'б', u'Б'}},  {u'.', {u'ю', u'Ю'}},
      {u'/', {u'/', u'?'}}, {u'`', {u'ё', u'Ё'}}, {u'\\', {u'ё', u'Ё'}}, {u'2', {u'2', u'"'}},
      {u'3', {u'3', u'№'}}, {u'4', {u'4', u'%'}}, {u'6', {u'6', u','}},  {u'7', {u'7', u'.'}},
      {u'8', {u'8', u';'}},
  };
  return remap;
}

// Italian: no key types a bracket without Option.
const Remap& italianRemap() {
  static const Remap remap = {
      {u'[', {u'è', u'é'}}, {u']', {u'+', u'*'}},  {u'-', {u'\'', u'?'}}, {u'=', {u'ì', u'^'}},
      {u';', {u'ò', u'ç'}}, {u'\'', {u'à', u'°'}}, {u'\\', {u'ù', u'§'}}, {u'`', {u'<', u'>'}},
      {u'z', {u'w', u'W'}}, {u'w', {u'z', u'Z'}},  {u'm', {u',', u';'}},  {u',', {u'm', u'M'}},
  };
  return remap;
}

void put(platform::Data& data, std::size_t index, char16_t unit) {
  // Low byte first: u'A' (0x0041) is stored as 0x41, then 0x00.
  data[index] = std::uint8_t(unit & 0xFF);
  data[index + 1] = std::uint8_t(unit >> 8);
}

char16_t get(const platform::Data& data, std::size_t index) {
  return char16_t(data[index] | (data[index + 1] << 8));
}

std::size_t offset(std::uint16_t keyCode, Plane plane) {
  // Key 0 plain starts at byte 4; key 1 shifted at 4 + (1×3 + 1)×2 = 12; key 127 command at 4 +
  // (381 + 2)×2 = 770, whose two bytes end the 772-byte table.
  return kMagic.size() + (std::size_t(keyCode) * kPlanes + plane) * 2;
}

std::pair<char16_t, char16_t> remapped(const Remap* remap, std::pair<char16_t, char16_t> us) {
  // Looks a key up by its unshifted U.S. character and takes the first match; with no remap, or no
  // entry, the U.S. pair is returned unchanged.
  if (remap)
    for (const auto& [from, to] : *remap)
      if (from == us.first) return to;
  return us;
}

// The layout's own keys; with Command held it types as `commandRemap` says
// (the same as without Command unless the layout switches, as "Dvorak -
// QWERTY ⌘" does to U.S.).
platform::Data makeLayout(const Remap* remap, const Remap* commandRemap) {
  // Zero-filled, so a key the U.S. table does not list types nothing in any plane.
  platform::Data data(kDataSize, 0);
  std::memcpy(data.data(), kMagic.data(), kMagic.size());
  for (const auto& [code, chars] : usKeys()) {
    auto typed = remapped(remap, chars);
    put(data, offset(code, plain), typed.first);
    put(data, offset(code, shifted), typed.second);
    // Only the unshifted character of the Command remap is stored. For "Dvorak - QWERTY ⌘"
    // commandRemap is null, so key 12 types ' without Command but q with it.
    put(data, offset(code, command), remapped(commandRemap, chars).first);
  }
  return data;
}

class SessionInputSource : public platform::InputSource {
 public:
  SessionInputSource(std::string name, platform::Data data)
      : name_(std::move(name)), data_(std::move(data)) {}
  const platform::Data& data() const { return data_; }

 private:
  std::string name_;
  platform::Data data_;
};

}  // namespace

// The flag is ASCII capability; selecting "Russian", the only layout marked false, leaves the
// ASCII-capable choice where it was.
SessionTextInput::SessionTextInput() {
  layouts_["U.S."] = {true, makeLayout(nullptr, nullptr)};
  layouts_["Dvorak"] = {true, makeLayout(&dvorakRemap(), &dvorakRemap())};
  layouts_["Dvorak - QWERTY ⌘"] = {true, makeLayout(&dvorakRemap(), nullptr)};
  layouts_["Italian"] = {true, makeLayout(&italianRemap(), &italianRemap())};
  layouts_["Russian"] = {false, makeLayout(&russianRemap(), &russianRemap())};
}

// Its callers hold mutex_. Each call copies the table into a new source; an unknown name gives
// null.
std::unique_ptr<platform::InputSource> SessionTextInput::sourceFor(const std::string& name) const {
  auto it = layouts_.find(name);
  if (it == layouts_.end()) return nullptr;
  return std::make_unique<SessionInputSource>(name, it->second.data);
}

std::unique_ptr<platform::InputSource> SessionTextInput::copyCurrentKeyboardLayoutInputSource() {
  std::lock_guard lock(mutex_);
  return sourceFor(current_);
}

std::unique_ptr<platform::InputSource>
SessionTextInput::copyCurrentASCIICapableKeyboardLayoutInputSource() {
  std::lock_guard lock(mutex_);
  return sourceFor(currentAscii_);
}

std::optional<platform::Data> SessionTextInput::unicodeKeyLayoutData(
    platform::InputSource& source) {
  auto* ours = dynamic_cast<SessionInputSource*>(&source);
  // Only sources made by this class carry a table; any other InputSource gives no data.
  if (!ours) return std::nullopt;
  return ours->data();
}

std::uint32_t SessionTextInput::keyboardType() {
  return kKeyboardType;
}

platform::KeyTranslation SessionTextInput::translate(const platform::Data& layout,
                                                     std::uint16_t keyCode,
                                                     platform::KeyAction action,
                                                     std::uint32_t modifierKeyState, std::uint32_t,
                                                     std::uint32_t, std::uint32_t& deadKeyState,
                                                     std::size_t maxLength) {
  // No layout has dead keys, so the state is cleared on every call, whatever it held before.
  deadKeyState = 0;
  // The size and magic checks come before any index is read, so a foreign or truncated table gets
  // kParamErr.
  if (layout.size() != kDataSize || !std::equal(kMagic.begin(), kMagic.end(), layout.begin()))
    return {kParamErr, {}};
  // Key up and key codes of 128 and above give status 0 and no text.
  if (action == platform::KeyAction::up || keyCode >= kKeys) return {0, {}};
  bool shift = (modifierKeyState & 2) != 0;
  bool cmd = (modifierKeyState & 1) != 0;
  // Shift takes precedence over Command: for "Dvorak - QWERTY ⌘" key 12 gives q with Command (1)
  // but " with Command and Shift (3).
  char16_t unit = get(layout, offset(keyCode, shift ? shifted : cmd ? command : plain));
  bool capsLock = (modifierKeyState & 4) != 0;
  // With Shift held, the shifted plane is already in use, so Caps Lock adds nothing. Without
  // Shift, a letter is replaced by the key's shifted unit: Russian key 0 gives ф (0x0444, in
  // range) and becomes Ф, while key 18 stays 1.
  if (capsLock && !shift) {
    char16_t upper = get(layout, offset(keyCode, shifted));
    // Caps Lock raises letters only (Latin and Cyrillic lower case).
    bool letter = (unit >= u'a' && unit <= u'z') || (unit >= 0x0430 && unit <= 0x045F);
    if (letter) unit = upper;
  }
  // A zero unit means the key types nothing, which is reported as success with empty text.
  if (unit == 0) return {0, {}};
  // Only a maxLength of 0 is too small, since every key types at most one unit.
  if (maxLength < 1) return {kOutputBufferTooSmall, {}};
  return {0, std::u16string(1, unit)};
}

bool SessionTextInput::selectLayout(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = layouts_.find(name);
  if (it == layouts_.end()) return false;
  // Selecting the layout that is already current succeeds without counting a change.
  if (current_ != name) ++layoutChanges_;
  current_ = name;
  // After selecting "Dvorak" then "Russian", the current layout is "Russian" while the
  // ASCII-capable one stays "Dvorak".
  if (it->second.asciiCapable) currentAscii_ = name;
  return true;
}

std::string SessionTextInput::currentLayout() const {
  std::lock_guard lock(mutex_);
  return current_;
}

std::string SessionTextInput::currentASCIICapableLayout() const {
  std::lock_guard lock(mutex_);
  return currentAscii_;
}

}  // namespace tollwick::sim

namespace tollwick::sim {

std::vector<std::pair<std::string, bool>> SessionTextInput::layouts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, bool>> out;
  // std::map iteration gives the names in sorted order, not in the order of construction.
  for (const auto& [name, layout] : layouts_) out.emplace_back(name, layout.asciiCapable);
  return out;
}

}  // namespace tollwick::sim
