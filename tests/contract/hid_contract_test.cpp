// The HID event system's services and properties, service matching
// notifications, and the HID manager.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

using platform::Value;

// Copies the client's service list and keeps, in listed order, those that conform to the Generic
// Desktop mouse or pointer usage; a copy that returns no value is treated as an empty list, so
// callers see no pointing device rather than an error.
platform::HidServiceList pointingServices(platform::HidEventSystemClient& client) {
  platform::HidServiceList pointing;
  for (auto& service : client.copyServices().value_or(platform::HidServiceList{}))
    if (service->conformsTo(platform::kHidPageGenericDesktop, platform::kHidUsageGdMouse) ||
        service->conformsTo(platform::kHidPageGenericDesktop, platform::kHidUsageGdPointer))
      pointing.push_back(service);
  return pointing;
}

TEST_F(ContractTest, ServicesListWithTheirUsagesAndProperties) {
  auto client = platform().hid.createSimpleClient();
  ASSERT_NE(client, nullptr);
  const auto services = client->copyServices();
  ASSERT_TRUE(services.has_value());
  ASSERT_FALSE(services->empty());
  for (auto& service : *services) {
    ASSERT_NE(service, nullptr);
    // The page 0xFF00 with usage 0xFFFF is asked of every listed service, not only the pointing
    // ones, so each must answer no rather than fail.
    EXPECT_FALSE(service->conformsTo(0xFF00, 0xFFFF)) << "a usage no device has";
    EXPECT_FALSE(service->copyProperty("org.tollwick.contract.absent").has_value());
  }
  const auto pointing = pointingServices(*client);
  // The skip comes after the checks on all services, so those still count on a machine with no
  // mouse or pointer.
  if (pointing.empty()) GTEST_SKIP() << "no pointing device is connected";
  for (auto& service : pointing) {
    const auto product = service->copyProperty("Product");
    ASSERT_TRUE(product.has_value());
    EXPECT_TRUE(product->isString()) << product->describe();
  }
}

// Writes a changed value, reads it back, and puts the original back. Empty
// when done; otherwise why the write could not be tried.
template <typename Holder>
std::string writeReadBackAndRestore(Holder& holder, const std::string& key,
                                    const std::function<Value(const Value&)>& changed) {
  // Returns a reason instead of failing when the key is absent or the write is refused; in both
  // cases nothing was changed, so there is nothing to restore.
  const auto original = holder.copyProperty(key);
  if (!original) return key + " is not there to change";
  const Value other = changed(*original);
  if (!holder.setProperty(key, other)) return "the system refuses this client's writes of " + key;
  // EXPECT rather than ASSERT, so a wrong read-back still falls through to the restore below and
  // the system setting is not left changed.
  EXPECT_EQ(holder.copyProperty(key), std::optional<Value>(other)) << key;
  EXPECT_TRUE(holder.setProperty(key, *original)) << key;
  EXPECT_EQ(holder.copyProperty(key), original) << key;
  return "";
}

// Both writes are tried before the test decides anything; reasons are gathered in skipped and the
// test skips only at the end, so a write that was tried still has its read-back checked.
TEST_F(ContractTest, AnAcceptedWriteReadsBackAndTheOriginalGoesBack) {
  auto client = platform().hid.createSimpleClient();
  ASSERT_NE(client, nullptr);
  std::string skipped;
  // An empty reason means the write was tried and adds nothing; each reason is followed by "; ".
  auto note = [&](const std::string& why) {
    if (!why.empty()) skipped += why + "; ";
  };
  // The system-wide double-click time, in nanoseconds, a millisecond longer.
  note(writeReadBackAndRestore(*client, "HIDClickTime", [](const Value& v) {
    // A value with no number falls back to 5e8 nanoseconds, so 500,000,000 becomes 501,000,000.
    return Value(static_cast<std::int64_t>(v.number().value_or(5e8)) + 1'000'000);
  }));
  // A mouse's own switch between the installed curves and linear scaling.
  const std::string linear = "HIDUseLinearScalingMouseAcceleration";
  std::shared_ptr<platform::HidServiceClient> mouse;
  // Takes the first pointing service that has the property; once mouse is set, later services are
  // passed over.
  for (auto& service : pointingServices(*client))
    if (!mouse && service->copyProperty(linear)) mouse = service;
  if (!mouse) {
    note("no pointing device holds " + linear);
  } else {
    note(writeReadBackAndRestore(
        *mouse, linear, [](const Value& v) { return Value(v.number().value_or(0) ? 0 : 1); }));
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// State shared with the static callback through refCon. The tests brace-initialise only hid and
// queue; the iterator is filled in by addMatchingNotification.
struct Matches {
  platform::HidServices* hid = nullptr;
  platform::MainQueue* queue = nullptr;
  platform::IoIterator iterator = 0;
  int callbacks = 0;
  int drained = 0;
  bool onMain = true;

  // Takes objects from the iterator until it yields 0, releasing each one, and returns how many
  // there were; it does not add to drained.
  int drain() {
    int n = 0;
    while (platform::IoObject object = hid->iteratorNext(iterator)) {
      hid->objectRelease(object);
      ++n;
    }
    return n;
  }
  // Static, so it can be passed as a plain function pointer. onMain stays true only if every call
  // so far ran on the main thread.
  static void matched(void* refCon, platform::IoIterator) {
    auto* self = static_cast<Matches*>(refCon);
    ++self->callbacks;
    self->onMain = self->onMain && self->queue->isMainThread();
    self->drained += self->drain();
  }
};

TEST_F(ContractTest, FirstMatchCallsBackOnTheMainQueueForNewServicesOnly) {
  auto& hid = platform().hid;
  auto port = hid.notificationPortCreate();
  ASSERT_NE(port, nullptr);
  // Delivers the port's callbacks on the main queue; the onMain checks below rely on this.
  port->setDispatchQueueMain();
  Matches matches{&hid, &platform().mainQueue};
  const auto matching = hid.serviceMatching("IOHIDEventService");
  EXPECT_EQ(matching, (platform::Dict{{"IOProviderClass", Value("IOHIDEventService")}}));
  ASSERT_EQ(hid.addMatchingNotification(*port, platform::kFirstMatchNotification, matching,
                                        &Matches::matched, &matches, &matches.iterator),
            0);
  // Drained on the test's own thread, so these services are counted here and not in
  // matches.drained.
  EXPECT_GT(matches.drain(), 0) << "arming lists the services present now";
  // Runs the main queue for 200 ms with a condition that is never met, giving a stray callback
  // time to arrive.
  runMainUntil([] { return false; }, 200 * kMilli);
  EXPECT_EQ(matches.callbacks, 0) << "present services are not announced";

  CONTRACT_PLAY(backend().plugInMouse());
  // Checked before the main queue gets a turn, so a callback made inside plugInMouse would fail
  // this.
  EXPECT_EQ(matches.callbacks, 0) << "announced on the main queue, not inline";
  ASSERT_TRUE(runMainUntil([&] { return matches.callbacks > 0; }));
  EXPECT_GT(matches.drained, 0);
  EXPECT_TRUE(matches.onMain);
}

TEST_F(ContractTest, TerminatedCallsBackOnTheMainQueueOnlyForServicesThatGo) {
  auto& hid = platform().hid;
  auto port = hid.notificationPortCreate();
  ASSERT_NE(port, nullptr);
  port->setDispatchQueueMain();
  Matches gone{&hid, &platform().mainQueue};
  ASSERT_EQ(hid.addMatchingNotification(*port, platform::kTerminatedNotification,
                                        hid.serviceMatching("IOHIDEventService"), &Matches::matched,
                                        &gone, &gone.iterator),
            0);
  // An empty drain means no service was listed when the notification was armed, so any later count
  // must come from an unplug.
  EXPECT_EQ(gone.drain(), 0) << "arming lists nothing: no service has gone yet";

  CONTRACT_PLAY(backend().plugInMouse());
  runMainUntil([] { return false; }, 200 * kMilli);
  EXPECT_EQ(gone.callbacks, 0) << "an arrival is not a departure";

  CONTRACT_PLAY(backend().unplugMouse());
  EXPECT_EQ(gone.callbacks, 0) << "announced on the main queue, not inline";
  ASSERT_TRUE(runMainUntil([&] { return gone.callbacks > 0; }));
  EXPECT_GT(gone.drained, 0);
  EXPECT_TRUE(gone.onMain);
}

// A do-nothing input callback; these tests only open and close the manager.
void ignoreValue(void*, int, void*, const platform::HidValue&) {}

// Scheduling on a thread's run loop and unscheduling: runtime_contract_test.
TEST_F(ContractTest, AManagerOpensAndClosesWithInputMonitoring) {
  auto& hid = platform().hid;
  if (hid.checkAccess(platform::HidRequestType::listenEvent) != platform::HidAccessType::granted)
    GTEST_SKIP() << "Input Monitoring is not granted";
  auto manager = hid.createManager();
  ASSERT_NE(manager, nullptr);
  // Restricts the manager to Generic Desktop mice; page and usage are passed as int values.
  manager->setDeviceMatching({{"DeviceUsagePage", Value(int(platform::kHidPageGenericDesktop))},
                              {"DeviceUsage", Value(int(platform::kHidUsageGdMouse))}});
  manager->registerInputValueCallback(&ignoreValue, nullptr);
  ASSERT_EQ(manager->open(0), platform::kHidReturnSuccess);
  EXPECT_EQ(manager->close(0), platform::kHidReturnSuccess);
}

TEST_F(ContractTest, AManagerIsRefusedWithoutInputMonitoring) {
  // On the session backend this revokes both the accessibility and the input-monitoring
  // permission.
  CONTRACT_PLAY(backend().withoutAccessibility());
  auto& hid = platform().hid;
  // Access may still be granted on a backend where the revocation has no effect, so the test skips
  // instead of failing.
  if (hid.checkAccess(platform::HidRequestType::listenEvent) == platform::HidAccessType::granted)
    GTEST_SKIP() << "Input Monitoring is granted";
  auto manager = hid.createManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->open(0), platform::kHidReturnNotPermitted);
}

}  // namespace
}  // namespace tollwick::contract
