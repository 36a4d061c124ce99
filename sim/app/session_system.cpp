/*
 * Supplies the launch Apple event, the Info.plist lookup and the login-item registration. Register
 * and unregister first consume the one-shot failure flag, then go through changeStatus, which
 * counts and announces only real changes.
 */
#include "sim/app/session_system.h"

#include <utility>

namespace tollwick::sim {

namespace {
class LaunchEvent : public platform::AppleEvent {
 public:
  explicit LaunchEvent(bool loginItem) : loginItem_(loginItem) {}
  std::optional<std::uint32_t> enumParameter(std::uint32_t keyword) const override {
    // Only the property-data keyword gets an answer, and only for a login-item launch; a launch by
    // the user reports no enum value.
    if (keyword == platform::keyAEPropData && loginItem_) return platform::keyAELaunchedAsLogInItem;
    return std::nullopt;
  }

 private:
  bool loginItem_;
};
}  // namespace

std::shared_ptr<platform::AppleEvent> SessionAppleEvents::currentAppleEvent() {
  // Outside the launch there is no current event; during it a new event is built each time from
  // the login-item flag.
  if (!handling_) return nullptr;
  return std::make_shared<LaunchEvent>(loginItem_);
}

std::optional<platform::Value> SessionBundle::infoValue(const std::string& key) {
  if (auto* v = platform::find(info_, key)) return *v;
  return std::nullopt;
}

bool SessionLoginItems::registerMainApp() {
  // std::exchange clears failNext_ as it reads it, so only the next register or unregister fails,
  // and the status is left as it was.
  if (std::exchange(failNext_, false)) return false;
  changeStatus(platform::LoginItemStatus::enabled);
  return true;
}

bool SessionLoginItems::unregisterMainApp() {
  if (std::exchange(failNext_, false)) return false;
  changeStatus(platform::LoginItemStatus::notRegistered);
  return true;
}

}  // namespace tollwick::sim
