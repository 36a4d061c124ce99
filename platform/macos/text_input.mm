// Keyboard input sources and key translation on Text Input Sources and
// UCKeyTranslate. Main thread: HIToolbox's input-source calls belong there.
#include "platform/macos/text_input.h"

#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <utility>

#include "platform/macos/cf_value.h"

namespace tollwick::platform::macos {

static_assert(static_cast<int>(KeyAction::down) == kUCKeyActionDown);
static_assert(static_cast<int>(KeyAction::up) == kUCKeyActionUp);
static_assert(static_cast<int>(KeyAction::autoKey) == kUCKeyActionAutoKey);
static_assert(static_cast<int>(KeyAction::display) == kUCKeyActionDisplay);
static_assert(kTranslateNoDeadKeysMask == kUCKeyTranslateNoDeadKeysMask);

namespace {

// More UTF-16 units than any key types.
constexpr std::size_t kMaxTranslation = 255;

class NativeInputSource : public InputSource {
 public:
  explicit NativeInputSource(CfHandle<TISInputSourceRef> source) : source_(std::move(source)) {}
  TISInputSourceRef ref() const { return source_.get(); }

 private:
  CfHandle<TISInputSourceRef> source_;
};

// Takes the +1 of a Copy call, adopted where the call is made.
std::unique_ptr<InputSource> wrap(CfHandle<TISInputSourceRef> source) {
  if (!source) return nullptr;
  return std::make_unique<NativeInputSource>(std::move(source));
}

class NativeTextInput : public TextInput {
 public:
  std::unique_ptr<InputSource> copyCurrentKeyboardLayoutInputSource() override {
    return wrap(CfHandle<TISInputSourceRef>::adopt(TISCopyCurrentKeyboardLayoutInputSource()));
  }
  std::unique_ptr<InputSource> copyCurrentASCIICapableKeyboardLayoutInputSource() override {
    return wrap(
        CfHandle<TISInputSourceRef>::adopt(TISCopyCurrentASCIICapableKeyboardLayoutInputSource()));
  }
  std::optional<Data> unicodeKeyLayoutData(InputSource& source) override {
    auto* native = dynamic_cast<NativeInputSource*>(&source);
    if (!native) return std::nullopt;
    // Get rule: the CFData belongs to the source; its bytes are copied.
    auto layout = static_cast<CFTypeRef>(
        TISGetInputSourceProperty(native->ref(), kTISPropertyUnicodeKeyLayoutData));
    if (!layout || CFGetTypeID(layout) != CFDataGetTypeID()) return std::nullopt;
    auto data = static_cast<CFDataRef>(layout);
    const UInt8* bytes = CFDataGetBytePtr(data);
    const CFIndex length = CFDataGetLength(data);
    if (!bytes || length <= 0) return std::nullopt;
    return Data(bytes, bytes + length);
  }
  std::uint32_t keyboardType() override { return LMGetKbdType(); }
  KeyTranslation translate(const Data& layout, std::uint16_t keyCode, KeyAction action,
                           std::uint32_t modifierKeyState, std::uint32_t keyboardType,
                           std::uint32_t options, std::uint32_t& deadKeyState,
                           std::size_t maxLength) override {
    KeyTranslation result;
    if (layout.empty()) {
      result.status = paramErr;
      return result;
    }
    std::u16string buffer(std::min(maxLength, kMaxTranslation), u'\0');
    UniCharCount length = 0;
    UInt32 deadKeys = deadKeyState;
    // The vector's storage is aligned for the layout's 16- and 32-bit fields.
    result.status = UCKeyTranslate(reinterpret_cast<const UCKeyboardLayout*>(layout.data()),
                                   keyCode, static_cast<UInt16>(action), modifierKeyState,
                                   keyboardType, options, &deadKeys, buffer.size(), &length,
                                   reinterpret_cast<UniChar*>(buffer.data()));
    deadKeyState = deadKeys;
    if (result.status == noErr) result.text = buffer.substr(0, std::min(length, buffer.size()));
    return result;
  }
};

}  // namespace

std::unique_ptr<TextInput> makeTextInput() {
  return std::make_unique<NativeTextInput>();
}

}  // namespace tollwick::platform::macos
