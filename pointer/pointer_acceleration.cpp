/*
 * Installs a pointer mode into the HID event system. apply makes a client and writes the
 * linear-scaling flag and the curve set into each mouse service that is not a touchpad. It then
 * sets the click time on the event system and on each mouse that carries its own. Every service
 * write goes through setServiceProperty, which skips values already in place, reads back what it
 * wrote and marks the current mouse's installation entry false when the value did not stick. After
 * an apply that saw the service list, noteReadBack turns that installation into new streaks and
 * logs changes.
 */
#include "pointer/pointer_acceleration.h"

#include <algorithm>

#include "pointer/accel_curve.h"
#include "pointer/click_time.h"
#include "pointer/curve_description.h"
#include "pointer/tuning.h"

namespace tollwick {

namespace {

constexpr const char* kLinearScalingKey = "HIDUseLinearScalingMouseAcceleration";
constexpr const char* kCurvesKey = "UserPointerAccelCurvesKey";
constexpr const char* kClickTimeKey = "HIDClickTime";

std::optional<std::int64_t> integerProperty(const std::optional<platform::Value>& value) {
  if (value && value->asInteger()) return *value->asInteger();
  return std::nullopt;
}

std::string productOf(platform::HidServiceClient& service) {
  const auto value = service.copyProperty("Product");
  return value && value->asString() ? *value->asString() : std::string("?");
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

PointerAcceleration::PointerAcceleration(platform::HidServices& hid,
                                         platform::Preferences& preferences,
                                         platform::UserDefaults& defaults,
                                         std::shared_ptr<platform::Logger> logger)
    : hid_(hid), preferences_(preferences), defaults_(defaults), logger_(std::move(logger)) {}

bool PointerAcceleration::apply(PointerMode mode) {
  auto client = makeClient();
  if (!client) return false;
  // Both fields describe only the current apply, so they are reset before any service is read.
  servicesMissing_ = false;
  installation_.clear();
  preferences_.synchronize();
  bool ok = true;
  const auto pointers = pointerServices(*client);
  if (!pointers.empty()) {
    // Linear scaling is 1 only in system mode and only when the system preference says so; the
    // curve modes always write 0.
    const bool linear = mode == PointerMode::system && systemLinearScaling();
    const platform::Value linearValue(linear ? 1 : 0);
    const platform::Value curves = curvesFor(mode);
    for (const auto& service : pointers) {
      // try_emplace keeps an existing entry, so two mice with one product name share one flag, and
      // a failure of either leaves it false. A pointer into the std::map stays valid as later mice
      // are inserted.
      mouse_ = &installation_.try_emplace(productOf(*service), true).first->second;
      const bool okLinear = setServiceProperty(linearValue, kLinearScalingKey, *service);
      const bool okCurves = setServiceProperty(curves, kCurvesKey, *service);
      ok = ok && okLinear && okCurves;  // a refusal does not stop the loop
    }
    // Reset so that no later write marks a mouse through a pointer that has gone stale.
    mouse_ = nullptr;
  }
  // The click time is mapped for precision and constant, and left as the plain threshold for
  // system.
  const bool okClick = applyClickTime(mode != PointerMode::system, *client);
  // With no service list the installation is empty, and passing it on would forget every mouse's
  // streak, so the streaks stay as they were.
  if (!servicesMissing_) noteReadBack();
  // No list means nothing was installed: not a success, so the caller retries.
  return ok && okClick && !servicesMissing_;
}

// A typed monitor client is preferred, and a simple client is used when typed clients are
// unavailable or the monitor is refused. A null result makes apply return false before anything is
// touched.
std::unique_ptr<platform::HidEventSystemClient> PointerAcceleration::makeClient() {
  if (!hid_.typedClientsAvailable()) {
    logger_->info("no typed HID client on this system (private call missing), using a simple one");
    return hid_.createSimpleClient();
  }
  if (auto client = hid_.createClient(platform::HidClientType::monitor)) return client;
  logger_->info("monitor HID client refused, using a simple one");
  return hid_.createSimpleClient();
}

platform::HidServiceList PointerAcceleration::mouseServices(
    platform::HidEventSystemClient& client) {
  platform::HidServiceList mice;
  auto services = client.copyServices();
  // A missing list is recorded and then treated as empty, so callers get no mice instead of an
  // error.
  if (!services) servicesMissing_ = true;
  for (auto& service : services.value_or(platform::HidServiceList{}))
    if (service &&
        service->conformsTo(platform::kHidPageGenericDesktop, platform::kHidUsageGdMouse))
      mice.push_back(std::move(service));
  return mice;
}

platform::HidServiceList PointerAcceleration::pointerServices(
    platform::HidEventSystemClient& client) {
  platform::HidServiceList pointers;
  for (auto& service : mouseServices(client))
    if (!service->conformsTo(platform::kHidPageDigitizer, platform::kHidUsageDigTouchPad))
      pointers.push_back(std::move(service));
  return pointers;
}

platform::Value PointerAcceleration::curvesFor(PointerMode mode) {
  // System mode installs an empty list, which setServiceProperty counts as in place on a service
  // that never had curves.
  if (mode == PointerMode::system) return platform::Value(platform::Array{});
  // precision selects the accelerated set and constant the constant-speed set. Tuning is read
  // again on every apply.
  return curvesValue(makeCurves(mode == PointerMode::precision, readTuning(defaults_)));
}

bool PointerAcceleration::systemLinearScaling() {
  auto value = preferences_.copyAppValue("com.apple.mouse.linear");
  return value && value->asBool() && *value->asBool();
}

bool PointerAcceleration::setServiceProperty(const platform::Value& value, const std::string& key,
                                             platform::HidServiceClient& service) {
  const auto current = service.copyProperty(key);
  // An equal value is not rewritten and leaves the mouse's entry true.
  if (current && *current == value) return true;
  // Restoring a service that never had Tollwick's curves.
  if (!current && value.asArray() && value.asArray()->empty()) return true;
  // Success is judged twice. accepted is what the call reported, and it is returned. inPlace is
  // what a fresh read shows, and it feeds the streaks. A write can be accepted and still not kept.
  const bool accepted = service.setProperty(key, value);
  const auto readBack = service.copyProperty(key);
  const bool inPlace = readBack && *readBack == value;
  // A refusal is not in place either: the mouse goes on without the value.
  if (mouse_ && !inPlace) *mouse_ = false;
  // Checked first because describing a curve set may read the slider preference and builds several
  // strings.
  if (logger_->isEnabled(platform::LogLevel::info)) {
    const std::string product = productOf(service);
    logger_->info("set %{public}s %{public}s %{public}s accepted=%{bool}d inPlace=%{bool}d",
                  {product, key, describeValue(value, preferences_), accepted, inPlace});
  }
  return accepted;
}

void PointerAcceleration::noteReadBack() {
  // The streaks are replaced whole, so mice absent from this installation drop out.
  streaks_ = streaks_.after(installation_);
  auto now = streaks_.notApplied();
  // An error is logged once, as a mouse enters the list. A mouse already listed after the previous
  // apply is not logged again.
  for (const auto& product : now)
    if (!contains(notApplied_, product))
      logger_->log(
          platform::LogLevel::error,
          "pointer settings not applied to %{public}s: %ld installations in a row did not read "
          "back (refused, or taken and not kept)",
          {product, std::int64_t(ReadBackStreaks::kWarnAfter)});
  // A mouse leaving the list either reads back now, being still in this installation, or is no
  // longer seen.
  for (const auto& product : notApplied_)
    if (!contains(now, product))
      logger_->info(installation_.count(product)
                        ? "pointer settings applied to %{public}s again: they read back"
                        : "pointer settings: %{public}s is gone",
                    {product});
  notApplied_ = std::move(now);
}

bool PointerAcceleration::applyClickTime(bool active, platform::HidEventSystemClient& client) {
  const double threshold = readDoubleClickThreshold(preferences_);
  const std::int64_t target = clickTimeTarget(threshold, active);
  // The current value comes from the event system's own property, else from the last value it
  // accepted here, else from the unmapped threshold. Example: with neither of the first two, a 0.5
  // s threshold in system mode gives current = target = 500000000, and no write happens.
  const std::int64_t current = integerProperty(client.copyProperty(kClickTimeKey))
                                   .value_or(lastGlobalClickTime_.value_or(toNanos(threshold)));
  if (current != target) {
    const bool accepted = client.setProperty(kClickTimeKey, platform::Value(target));
    // Only an accepted write is remembered, so a refused one is attempted again on the next apply.
    if (accepted) lastGlobalClickTime_ = target;
    logger_->info("set event system %{public}s = %ld accepted=%{bool}d",
                  {kClickTimeKey, target, accepted});
  }
  bool ok = true;
  for (const auto& service : mouseServices(client)) {
    const auto own = integerProperty(service->copyProperty(kClickTimeKey));
    // Only mice that carry their own click time are touched, and one already at the target needs
    // no write.
    if (!own || *own == target) continue;
    // A trackpad's click time is not among the mice's pointer settings.
    auto mouse = installation_.find(productOf(*service));
    // A service with no installation entry, such as a touchpad, gets null. Its result then counts
    // toward the return value but not toward the streaks.
    mouse_ = mouse == installation_.end() ? nullptr : &mouse->second;
    // The write comes before the &&, so every mouse is still written after an earlier one fails.
    ok = setServiceProperty(platform::Value(target), kClickTimeKey, *service) && ok;
    mouse_ = nullptr;
  }
  return ok;
}

}  // namespace tollwick
