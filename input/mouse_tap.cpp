#include "input/mouse_tap.h"

#include <algorithm>
#include <vector>

#include "input/bracket_keys.h"
#include "input/shortcut.h"

namespace tollwick {

namespace et = platform::event_type;
namespace fld = platform::field;

namespace {

constexpr const char* kThreadName = "Tollwick wheel and buttons";

// +1, -1, or 0 when the axis carries no delta. A NaN fixed-point delta counts
// as non-zero and negative.
int wheelDirection(double fixedPt, std::int64_t lines) {
  if (fixedPt != 0.0) return fixedPt > 0 ? 1 : -1;
  return (lines > 0) - (lines < 0);
}

void rewriteAxis(platform::Event& event, int sign, std::uint32_t fixedField,
                 std::uint32_t lineField, std::uint32_t pointField) {
  int direction = wheelDirection(event.doubleField(fixedField), event.integerField(lineField));
  if (direction == 0) return;
  int n = sign * direction;
  event.setIntegerField(lineField, 3 * n);
  event.setDoubleField(fixedField, 3.0 * n);
  event.setIntegerField(pointField, 30 * n);
}

}  // namespace

MouseTap::MouseTap(platform::EventServices& services, platform::Threads& threads,
                   platform::TextInput& textInput, const TimeBase& timeBase,
                   std::shared_ptr<platform::Logger> logger)
    : services_(services),
      threads_(threads),
      textInput_(textInput),
      timeBase_(timeBase),
      logger_(std::move(logger)) {}

MouseTap::~MouseTap() {
  // Before any field the handler reads goes.
  tap = EventTapThread();
}

void MouseTap::update() {
  bool scroll, buttons;
  {
    std::lock_guard hold(lock_);
    scroll = switches_.scroll;
  }
  {
    std::lock_guard hold(lock_);
    buttons = switches_.buttons;
  }
  platform::EventMask mask =
      (scroll ? platform::maskOf({et::scrollWheel}) : 0) |
      (buttons ? platform::maskOf({et::otherMouseDown, et::otherMouseUp}) : 0);
  if (tap && mask == tapMask && tap.isRunning()) return;
  if (tap) {
    tap.stop();
    tap = EventTapThread();
    tapMask = 0;
  }
  if (mask == 0) return;
  tap = EventTapThread::start(services_, threads_, kThreadName, mask, false,
                              [this](platform::EventType type, platform::Event& event) {
                                return handleEvent(type, event);
                              });
  bool on = bool(tap);
  tapMask = on ? mask : 0;
  if (loggedOn != on) {
    loggedOn = on;
    logger_->info("%{public}s",
                  {on ? "event tap on" : "event tap refused (no Accessibility access)"});
  }
}

void MouseTap::stop() {
  tap.stop();
  tap = EventTapThread();
  tapMask = 0;
}

bool MouseTap::tapRunning() const {
  return tap.isRunning();
}

bool MouseTap::handleEvent(platform::EventType type, platform::Event& event) {
  Switches copy;
  {
    std::lock_guard hold(lock_);
    copy = switches_;
  }
  if (type == et::otherMouseDown || type == et::otherMouseUp)
    return !(copy.buttons && handleButton(type, event, copy));
  if (type != et::scrollWheel) return true;
  std::uint64_t start = measuresLatency_ ? timeBase_.now() : 0;
  if (copy.scroll) rewriteWheel(event, copy.naturalScrolling);
  if (measuresLatency_) recordWheel(event, start);
  return true;
}

bool MouseTap::handleButton(platform::EventType type, platform::Event& event,
                            const Switches& copy) {
  std::int64_t button = event.integerField(fld::mouseEventButtonNumber);
  if (button != 3 && button != 4) return false;
  if (type == et::otherMouseUp) return swallowed.erase(button) > 0;
  swallowed.erase(button);  // an up that never came
  if (!copy.frontmostApp) return false;
  const AppEntry& known = entryFor(copy.frontmostApp);
  if (known.ownButtons) return false;
  const Shortcut* entry = known.shortcut;
  if (!entry || (entry->typesBrackets && !copy.brackets)) return false;
  std::uint16_t back = entry->typesBrackets ? copy.brackets->back : entry->back;
  std::uint16_t forward = entry->typesBrackets ? copy.brackets->forward : entry->forward;
  swallowed.insert(button);
  postShortcut(button == 3 ? back : forward, entry->flags);
  logger_->debug("%{public}s in %{public}s",
                 {button == 3 ? "back" : "forward", *copy.frontmostApp});
  return true;
}

const MouseTap::AppEntry& MouseTap::entryFor(const std::shared_ptr<const std::string>& app) {
  if (lastApp.app != app) {
    bool own = handlesOwnButtons(*app);
    lastApp = {app, own, own ? nullptr : shortcutFor(*app)};
  }
  return lastApp;
}

void MouseTap::postShortcut(std::uint16_t keyCode, platform::EventFlags flags) {
  struct Modifier {
    std::uint16_t key;
    platform::EventFlags mask;
  };
  static constexpr Modifier kModifiers[] = {{platform::key_code::control, platform::flag::control},
                                            {platform::key_code::command, platform::flag::command}};
  auto source = services_.createSource(platform::EventSourceState::hidSystem);
  platform::EventFlags current = services_.flagsState(platform::EventSourceState::hidSystem);
  // Only Control and Command are pressed, and only when the user does not hold them.
  Modifier press[2];
  int pressed = 0;
  for (const auto& m : kModifiers)
    if ((flags & m.mask) && !(current & m.mask)) press[pressed++] = m;
  auto send = [&](std::uint16_t key, bool down, platform::EventFlags withFlags) {
    auto event = services_.createKeyboardEvent(source.get(), key, down);
    if (!event) return;
    event->setFlags(withFlags);
    services_.post(platform::TapLocation::hid, *event);
  };
  platform::EventFlags accumulator = current;
  for (int i = 0; i < pressed; ++i) {
    accumulator |= press[i].mask;
    send(press[i].key, true, accumulator);
  }
  send(keyCode, true, flags);
  send(keyCode, false, flags);
  for (int i = pressed - 1; i >= 0; --i) {
    accumulator &= ~press[i].mask;
    send(press[i].key, false, accumulator);
  }
}

void MouseTap::recordWheel(const platform::Event& event, std::uint64_t start) {
  auto latency = deliveryLatency(event, start, timeBase_.timebase());
  if (!latency) return;
  std::uint64_t handling = timeBase_.now() - start;
  ++stats_.count;
  stats_.delivery += *latency;
  stats_.handling += handling;
  stats_.deliveryMax = std::max(stats_.deliveryMax, *latency);
  stats_.handlingMax = std::max(stats_.handlingMax, handling);
  if (stats_.count == kWheelBatch) {
    logger_->info("wheel: %{public}s", {stats_.summary()});
    stats_.reset();
  }
}

void MouseTap::refreshBrackets() {
  std::optional<Brackets> result;
  if (auto source = textInput_.copyCurrentKeyboardLayoutInputSource())
    result = bracketKeys(textInput_, *source);
  if (!result)
    if (auto ascii = textInput_.copyCurrentASCIICapableKeyboardLayoutInputSource())
      result = bracketKeys(textInput_, *ascii);
  bool changed;
  {
    std::lock_guard hold(lock_);
    changed = switches_.brackets != result;
    switches_.brackets = result;
  }
  if (!changed) return;
  std::string text = result ? std::to_string(result->back) + " " + std::to_string(result->forward)
                            : "none in this layout";
  logger_->info("back/forward keys: %{public}s", {text});
}

void MouseTap::rewriteWheel(platform::Event& event, bool naturalScrolling) {
  if (event.integerField(fld::scrollWheelEventIsContinuous) != 0 ||
      event.integerField(fld::scrollWheelEventScrollPhase) != 0 ||
      event.integerField(fld::scrollWheelEventMomentumPhase) != 0)
    return;
  int sign = naturalScrolling ? -1 : 1;
  rewriteAxis(event, sign, fld::scrollWheelEventFixedPtDeltaAxis1, fld::scrollWheelEventDeltaAxis1,
              fld::scrollWheelEventPointDeltaAxis1);
  rewriteAxis(event, sign, fld::scrollWheelEventFixedPtDeltaAxis2, fld::scrollWheelEventDeltaAxis2,
              fld::scrollWheelEventPointDeltaAxis2);
}

void MouseTap::setNaturalScrolling(bool on) {
  std::lock_guard hold(lock_);
  switches_.naturalScrolling = on;
}

void MouseTap::setScroll(bool on) {
  std::lock_guard hold(lock_);
  switches_.scroll = on;
}

void MouseTap::setButtons(bool on) {
  std::lock_guard hold(lock_);
  switches_.buttons = on;
}

void MouseTap::setFrontmostApp(std::optional<std::string> bundleId) {
  std::shared_ptr<const std::string> value;
  if (bundleId) value = std::make_shared<const std::string>(std::move(*bundleId));
  {
    std::lock_guard hold(lock_);
    switches_.frontmostApp.swap(value);
  }
  // The old name goes outside the lock, with whichever side drops it last.
}

void MouseTap::setBrackets(std::optional<Brackets> brackets) {
  std::lock_guard hold(lock_);
  switches_.brackets = brackets;
}

Switches MouseTap::copySwitches() const {
  std::lock_guard hold(lock_);
  return switches_;
}

}  // namespace tollwick
