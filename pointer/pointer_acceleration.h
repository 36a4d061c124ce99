// The one object through which Tollwick changes how the system moves the
// pointer: installs a pointer mode into every pointing device of the HID event
// system, and the click time into the event system and every mouse.
// Main thread only; apply runs to completion synchronously.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults.h"
#include "platform/hid.h"
#include "platform/log.h"
#include "platform/value.h"
#include "pointer/pointer_mode.h"
#include "pointer/read_back_streaks.h"

namespace tollwick {

class PointerAcceleration {
 public:
  PointerAcceleration(platform::HidServices& hid, platform::Preferences& preferences,
                      platform::UserDefaults& defaults, std::shared_ptr<platform::Logger> logger);

  // True when every service write that was needed was accepted. False, with
  // nothing touched, when no event-system client can be made; false too when
  // the service list cannot be copied.
  bool apply(PointerMode mode);

  // The last "HIDClickTime" the event system accepted; stands in when the
  // event system reports none.
  std::optional<std::int64_t> lastGlobalClickTime() const { return lastGlobalClickTime_; }

  // The mice (by product name) whose last two installations did not read
  // back in place, in name order; logged once as a mouse joins or leaves.
  // An apply that could not see the mice leaves it as it was.
  const std::vector<std::string>& notApplied() const { return notApplied_; }

 private:
  std::unique_ptr<platform::HidEventSystemClient> makeClient();
  platform::HidServiceList mouseServices(platform::HidEventSystemClient& client);
  platform::HidServiceList pointerServices(platform::HidEventSystemClient& client);
  bool setServiceProperty(const platform::Value& value, const std::string& key,
                          platform::HidServiceClient& service);
  bool applyClickTime(bool active, platform::HidEventSystemClient& client);
  platform::Value curvesFor(PointerMode mode);
  bool systemLinearScaling();
  // The streaks after this apply's installation, and the log of what changed.
  void noteReadBack();

  platform::HidServices& hid_;
  platform::Preferences& preferences_;
  platform::UserDefaults& defaults_;
  std::shared_ptr<platform::Logger> logger_;
  std::optional<std::int64_t> lastGlobalClickTime_;
  bool servicesMissing_ = false;  // this apply could not copy the service list
  // This apply's mice (pointer services by product) and whether each is in place.
  ReadBackStreaks::Installation installation_;
  // The entry of the mouse being written, or none (a trackpad, the event system).
  bool* mouse_ = nullptr;
  ReadBackStreaks streaks_;
  std::vector<std::string> notApplied_;
};

}  // namespace tollwick
