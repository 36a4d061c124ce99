#include "input/mouse_tap.h"

#include <vector>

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
                   std::shared_ptr<platform::Logger> logger)
    : services_(services), threads_(threads), logger_(std::move(logger)) {}

void MouseTap::update() {
  bool scroll, buttons;
  {
    std::lock_guard hold(lock);
    scroll = switches.scroll;
  }
  {
    std::lock_guard hold(lock);
    buttons = switches.buttons;
  }
  platform::EventMask mask =
      (scroll ? platform::maskOf({et::scrollWheel}) : 0) |
      (buttons ? platform::maskOf({et::otherMouseDown, et::otherMouseUp}) : 0);
  if (tap && mask == tapMask && tap->isRunning()) return;
  if (tap) {
    tap->stop();
    tap.reset();
    tapMask = 0;
  }
  if (mask == 0) return;
  tap = EventTapThread::start(services_, threads_, kThreadName, mask, false,
                              [this](platform::EventType type, platform::Event& event) {
                                return handleEvent(type, event);
                              });
  bool on = tap != nullptr;
  tapMask = on ? mask : 0;
  if (loggedOn != on) {
    loggedOn = on;
    logger_->info("%{public}s",
                  {on ? "event tap on" : "event tap refused (no Accessibility access)"});
  }
}

void MouseTap::stop() {
  if (tap) tap->stop();
  tap.reset();
  tapMask = 0;
}

bool MouseTap::tapRunning() const {
  return tap && tap->isRunning();
}

bool MouseTap::handleEvent(platform::EventType type, platform::Event& event) {
  Switches copy;
  {
    std::lock_guard hold(lock);
    copy = switches;
  }
  if (type == et::otherMouseDown || type == et::otherMouseUp) {
    // The side-button shortcuts are not in yet: raw buttons pass.
    return true;
  }
  if (type == et::scrollWheel && copy.scroll) rewriteWheel(event, copy.naturalScrolling);
  return true;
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
  std::lock_guard hold(lock);
  switches.naturalScrolling = on;
}

void MouseTap::setScroll(bool on) {
  std::lock_guard hold(lock);
  switches.scroll = on;
}

void MouseTap::setButtons(bool on) {
  std::lock_guard hold(lock);
  switches.buttons = on;
}

void MouseTap::setFrontmostApp(std::optional<std::string> bundleId) {
  std::shared_ptr<const std::string> value;
  if (bundleId) value = std::make_shared<const std::string>(std::move(*bundleId));
  {
    std::lock_guard hold(lock);
    switches.frontmostApp.swap(value);
  }
  // The old name goes outside the lock, with whichever side drops it last.
}

void MouseTap::setBrackets(std::optional<Brackets> brackets) {
  std::lock_guard hold(lock);
  switches.brackets = brackets;
}

Switches MouseTap::copySwitches() {
  std::lock_guard hold(lock);
  return switches;
}

}  // namespace tollwick
