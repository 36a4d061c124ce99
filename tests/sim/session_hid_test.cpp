#include "sim/hid/session_hid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/hid/motion_handoff.h"
#include "sim/runtime/main_loop.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {
namespace {

using platform::Value;
using Kind = HidDeviceStore::DeviceKind;

struct SessionHidTest : ::testing::Test {
  SessionClock clock{SessionClock::Mode::virtualTime};
  MainLoop loop{clock};
  Permissions permissions;
  SessionHid hid{loop, permissions};

  platform::HidServiceList servicesNow() {
    auto client = hid.createSimpleClient();
    return client->copyServices().value_or(platform::HidServiceList{});
  }
};

// What the device watcher does: every callback drains the iterator.
struct Watcher {
  Watcher(SessionHid& h, MainLoop& l) : hid(&h), loop(&l) {}
  SessionHid* hid;
  MainLoop* loop;
  platform::IoIterator iterator = 0;
  std::vector<int> drainedPerCallback;
  bool drainInCallback = true;
  bool ranOnMain = true;

  int drain() {
    int n = 0;
    while (platform::IoObject object = hid->iteratorNext(iterator)) {
      hid->objectRelease(object);
      ++n;
    }
    return n;
  }
  static void matched(void* refCon, platform::IoIterator iterator) {
    auto* self = static_cast<Watcher*>(refCon);
    self->ranOnMain = self->ranOnMain && self->loop->isMainThread();
    EXPECT_EQ(iterator, self->iterator);
    self->drainedPerCallback.push_back(self->drainInCallback ? self->drain() : -1);
  }
};

TEST_F(SessionHidTest, AnUndrainedIteratorIsNotRearmed) {
  auto port = hid.notificationPortCreate();
  port->setDispatchQueueMain();
  Watcher watcher(hid, loop);
  hid.addMatchingNotification(*port, platform::kFirstMatchNotification,
                              hid.serviceMatching("IOHIDEventService"), &Watcher::matched, &watcher,
                              &watcher.iterator);
  watcher.drain();
  watcher.drainInCallback = false;
  hid.connect(Kind::mouse);
  loop.drain();
  hid.connect(Kind::mouse);
  loop.drain();
  EXPECT_EQ(watcher.drainedPerCallback, std::vector<int>{-1});
  EXPECT_EQ(watcher.drain(), 2);  // both arrivals wait in the iterator
}

TEST_F(SessionHidTest, OtherMatchingIsRefusedAndNoCallbackIsRegistered) {
  auto port = hid.notificationPortCreate();
  port->setDispatchQueueMain();
  Watcher watcher(hid, loop);
  EXPECT_NE(hid.addMatchingNotification(*port, platform::kFirstMatchNotification,
                                        hid.serviceMatching("IOUSBDevice"), &Watcher::matched,
                                        &watcher, &watcher.iterator),
            0);
  hid.connect(Kind::mouse);
  loop.drain();
  EXPECT_TRUE(watcher.drainedPerCallback.empty());
}

TEST_F(SessionHidTest, SystemFaultsAndAVanishingDeviceFailAsTheSystemWouldAndAreKept) {
  const auto mouse = hid.connect(Kind::mouse, {.product = "Brief", .services = 1, .clickTime = {}});
  ASSERT_TRUE(hid.vanishBeforeWrite(mouse));
  hid.setSystemFault(HidDeviceStore::SystemFault::serviceList, true);
  hid.setSystemFault(HidDeviceStore::SystemFault::notificationPort, true);
  hid.setSystemFault(HidDeviceStore::SystemFault::matching, true);
  SessionHid hid2{loop, permissions};
  hid2.loadState(hid.saveState());
  for (SessionHid* h : {&hid, &hid2}) {
    EXPECT_FALSE(h->createSimpleClient()->copyServices());
    EXPECT_EQ(h->notificationPortCreate(), nullptr);
    h->setSystemFault(HidDeviceStore::SystemFault::serviceList, false);
    h->setSystemFault(HidDeviceStore::SystemFault::notificationPort, false);
    auto port = h->notificationPortCreate();
    ASSERT_NE(port, nullptr);
    Watcher watcher(*h, loop);
    EXPECT_NE(h->addMatchingNotification(*port, platform::kFirstMatchNotification,
                                         h->serviceMatching("IOHIDEventService"), &Watcher::matched,
                                         &watcher, &watcher.iterator),
              platform::kHidReturnSuccess);

    auto listed = h->createSimpleClient()->copyServices().value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0]->conformsTo(0x01, 0x02));
    EXPECT_FALSE(listed[0]->setProperty("HIDClickTime", Value(1)));
    EXPECT_TRUE(h->services().empty()) << "pulled out as the write reached it";
    EXPECT_FALSE(listed[0]->copyProperty("Product"));
  }
}

TEST_F(SessionHidTest, ServicesListInConnectionOrderWithTheirUsages) {
  hid.connect(Kind::trackpad);
  hid.connect(Kind::keyboard);
  hid.connect(Kind::mouse, {.product = "", .services = 1, .clickTime = 400000000});
  auto services = servicesNow();
  ASSERT_EQ(services.size(), 3u);
  const std::string products[] = {"Apple Internal Trackpad", "Apple Internal Keyboard",
                                  "USB Optical Mouse"};
  const bool mouseUsage[] = {true, false, true}, touchPad[] = {true, false, false};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(services[i]->copyProperty("Product"), Value(products[i]));
    EXPECT_EQ(services[i]->conformsTo(0x01, 0x02), mouseUsage[i]);
    EXPECT_EQ(services[i]->conformsTo(0x0D, 0x05), touchPad[i]);
  }
  EXPECT_TRUE(services[1]->conformsTo(0x01, 0x06));
  EXPECT_EQ(services[2]->copyProperty("HIDClickTime"), Value(400000000));
  EXPECT_FALSE(services[0]->copyProperty("HIDClickTime"));
  auto client = hid.createSimpleClient();
  EXPECT_EQ(client->copyProperty("HIDClickTime"), Value(500000000));
}

TEST_F(SessionHidTest, FaultsRefuseOrDropWritesUntilCleared) {
  const auto mouse = hid.connect(Kind::mouse);
  const auto other = hid.connect(Kind::mouse);
  auto services = servicesNow();
  ASSERT_TRUE(services[0]->setProperty("HIDClickTime", Value(1)));
  hid.fault(mouse, "HIDClickTime", HidDeviceStore::Fault::refuse);
  hid.fault(mouse, "UserPointerAccelCurvesKey", HidDeviceStore::Fault::notKept);

  EXPECT_FALSE(services[0]->setProperty("HIDClickTime", Value(2)));
  EXPECT_EQ(services[0]->copyProperty("HIDClickTime"), Value(1));
  EXPECT_TRUE(services[0]->setProperty("UserPointerAccelCurvesKey", Value(platform::Array{})));
  EXPECT_FALSE(services[0]->copyProperty("UserPointerAccelCurvesKey"));
  EXPECT_TRUE(services[1]->setProperty("HIDClickTime", Value(2))) << "other device unaffected";
  EXPECT_EQ(services[1]->copyProperty("HIDClickTime"), Value(2));

  hid.clearFaults(mouse);
  EXPECT_TRUE(services[0]->setProperty("HIDClickTime", Value(3)));
  EXPECT_EQ(services[0]->copyProperty("HIDClickTime"), Value(3));

  hid.fault(HidDeviceStore::kEventSystem, "HIDClickTime", HidDeviceStore::Fault::refuse);
  auto client = hid.createSimpleClient();
  EXPECT_FALSE(client->setProperty("HIDClickTime", Value(7)));
  EXPECT_EQ(client->copyProperty("HIDClickTime"), Value(500000000));

  EXPECT_TRUE(hid.disconnect(other));
  EXPECT_FALSE(services[1]->setProperty("HIDClickTime", Value(4))) << "device gone";
  EXPECT_FALSE(services[1]->copyProperty("Product"));
  EXPECT_FALSE(hid.disconnect(other));
}

TEST_F(SessionHidTest, MonitorRefusalLeavesTheSimpleClient) {
  hid.setMonitorClientRefused(true);
  EXPECT_FALSE(hid.createClient(platform::HidClientType::monitor));
  EXPECT_TRUE(hid.createSimpleClient());
  hid.setMonitorClientRefused(false);
  EXPECT_TRUE(hid.createClient(platform::HidClientType::monitor));
}

TEST_F(SessionHidTest, ChangeListenerHearsAcceptedChangesOnly) {
  int changes = 0;
  hid.setChangeListener([&] { ++changes; });
  const auto mouse = hid.connect(Kind::mouse);
  EXPECT_EQ(changes, 1);
  auto service = servicesNow().front();
  service->setProperty("HIDClickTime", Value(5));
  EXPECT_EQ(changes, 2);
  service->setProperty("HIDClickTime", Value(5));  // unchanged
  hid.fault(mouse, "HIDClickTime", HidDeviceStore::Fault::refuse);
  const int afterFault = changes;
  service->setProperty("HIDClickTime", Value(6));
  EXPECT_EQ(changes, afterFault);
  hid.disconnect(mouse);
  EXPECT_EQ(changes, afterFault + 1);
}

TEST_F(SessionHidTest, SaveAndLoadKeepTheMachine) {
  const auto mouse =
      hid.connect(Kind::mouse, {.product = "Gaming Mouse", .services = 2, .clickTime = {}});
  hid.connect(Kind::trackpad, {.product = "", .services = 1, .clickTime = 450000000});
  servicesNow()[1]->setProperty(
      "UserPointerAccelCurvesKey",
      Value(platform::Array{Value(platform::Dict{{"HIDAccelIndex", 0}})}));
  hid.fault(mouse, "HIDClickTime", HidDeviceStore::Fault::notKept);
  hid.fault(HidDeviceStore::kEventSystem, "HIDClickTime", HidDeviceStore::Fault::refuse);
  hid.setEventSystemProperty("HIDPointerResolution", Value(400));
  hid.setMonitorClientRefused(true);
  const platform::Dict saved = hid.saveState();

  SessionHid restored{loop, permissions};
  restored.loadState(saved);
  EXPECT_EQ(restored.saveState(), saved);
  const auto before = hid.services(), after = restored.services();
  ASSERT_EQ(after.size(), 3u);
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].serviceId, before[i].serviceId);
    EXPECT_EQ(after[i].deviceId, before[i].deviceId);
    EXPECT_EQ(after[i].kind, before[i].kind);
    EXPECT_EQ(after[i].usages, before[i].usages);
    EXPECT_EQ(after[i].properties, before[i].properties);
  }
  // Faults and refusals came along; new ids do not collide.
  auto client = restored.createSimpleClient();
  auto services = client->copyServices().value();
  EXPECT_TRUE(services[0]->setProperty("HIDClickTime", Value(1)));
  EXPECT_FALSE(services[0]->copyProperty("HIDClickTime"));
  EXPECT_FALSE(client->setProperty("HIDClickTime", Value(1)));
  EXPECT_FALSE(restored.createClient(platform::HidClientType::monitor));
  const auto fresh = restored.connect(Kind::mouse);
  EXPECT_GT(fresh, before.back().deviceId);
  EXPECT_GT(restored.services().back().serviceId, before.back().serviceId);
}

TEST_F(SessionHidTest, LoadSkipsWhatDoesNotReadAsAMachine) {
  hid.connect(Kind::mouse);
  platform::Dict broken{
      {"Devices",
       Value(platform::Array{Value(7), Value(platform::Dict{{"Id", Value(3)}}),
                             Value(platform::Dict{{"Id", Value(4)},
                                                  {"Kind", Value("toaster")},
                                                  {"Product", Value("x")},
                                                  {"Services", Value(platform::Array{})}})})},
      {"EventSystem", Value("nope")}};
  hid.loadState(broken);
  EXPECT_TRUE(hid.services().empty());
  EXPECT_EQ(hid.eventSystemProperties(),
            (platform::Dict{{"HIDClickTime", Value(HidDeviceStore::kDefaultClickTime)}}));
  EXPECT_EQ(hid.connect(Kind::mouse), 1u);
}

TEST_F(SessionHidTest, AccessFollowsInputMonitoring) {
  EXPECT_EQ(hid.checkAccess(platform::HidRequestType::listenEvent),
            platform::HidAccessType::unknown);
  EXPECT_FALSE(hid.requestAccess(platform::HidRequestType::listenEvent));
  EXPECT_EQ(permissions.inputMonitoringRequests.load(), 1);
  EXPECT_EQ(hid.checkAccess(platform::HidRequestType::listenEvent),
            platform::HidAccessType::denied);
  permissions.set(Permission::inputMonitoring, true);
  EXPECT_EQ(hid.checkAccess(platform::HidRequestType::listenEvent),
            platform::HidAccessType::granted);
}

struct Received {
  std::vector<platform::HidValue> values;
  std::thread::id thread;
  static void callback(void* context, int result, void*, const platform::HidValue& value) {
    EXPECT_EQ(result, platform::kHidReturnSuccess);
    auto* self = static_cast<Received*>(context);
    self->values.push_back(value);
    self->thread = std::this_thread::get_id();
  }
};

TEST_F(SessionHidTest, ManagerDeliversMotionOnItsRunLoopOnlyWhenOpenAndPermitted) {
  const auto mouse = hid.connect(Kind::mouse);
  const auto keyboard = hid.connect(Kind::keyboard);
  auto manager = hid.createManager();
  manager->setDeviceMatching({{"DeviceUsagePage", Value(1)}, {"DeviceUsage", Value(2)}});
  Received received;
  manager->registerInputValueCallback(&Received::callback, &received);
  EXPECT_EQ(manager->open(0), platform::kHidReturnNotPermitted);
  auto runLoop = std::make_shared<ThreadRunLoop>();
  manager->scheduleWithRunLoop(runLoop, platform::RunLoopMode::defaultMode);
  std::thread device([&] { runLoop->run(); });
  MotionHandoff handoff;
  EXPECT_TRUE(hid.reportMotion(handoff, mouse, 1, 1, 10));  // not open: dropped

  permissions.set(Permission::inputMonitoring, true);
  ASSERT_EQ(manager->open(0), platform::kHidReturnSuccess);
  EXPECT_TRUE(hid.reportMotion(handoff, mouse, 3, -2, 1000));
  EXPECT_FALSE(hid.reportMotion(handoff, keyboard, 3, -2, 1001));
  const auto late =
      hid.connect(Kind::mouse, {.product = "Later Mouse", .services = 1, .clickTime = {}});
  EXPECT_TRUE(hid.reportMotion(handoff, late, 5, 0, 2000));
  const auto deviceThread = device.get_id();
  runLoop->stop();
  device.join();
  EXPECT_EQ(received.thread, deviceThread) << "values arrive on the scheduled run loop";
  ASSERT_EQ(received.values.size(), 4u);
  const std::uint64_t stamps[] = {1000, 1000, 2000, 2000};
  const std::int64_t counts[] = {3, -2, 5, 0};
  const std::uint32_t usages[] = {0x30, 0x31, 0x30, 0x31};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(received.values[i].usagePage, 0x01u);
    EXPECT_EQ(received.values[i].usage, usages[i]);
    EXPECT_EQ(received.values[i].integerValue, counts[i]);
    EXPECT_EQ(received.values[i].timestamp, stamps[i]);
  }
}

TEST_F(SessionHidTest, ManagerClosedBeforeDeliveryDropsQueuedValues) {
  const auto mouse = hid.connect(Kind::mouse);
  permissions.set(Permission::inputMonitoring, true);
  auto manager = hid.createManager();
  manager->setDeviceMatching({{"DeviceUsagePage", Value(1)}, {"DeviceUsage", Value(2)}});
  Received received;
  manager->registerInputValueCallback(&Received::callback, &received);
  manager->open(0);
  auto runLoop = std::make_shared<ThreadRunLoop>();
  manager->scheduleWithRunLoop(runLoop, platform::RunLoopMode::defaultMode);
  // The manager's thread is busy while the report is queued and the manager closed.
  std::promise<void> busy, free;
  runLoop->perform([&] {
    busy.set_value();
    free.get_future().wait();
  });
  std::thread device([&] { runLoop->run(); });
  busy.get_future().wait();
  MotionHandoff handoff;
  auto sent =
      std::async(std::launch::async, [&] { return hid.reportMotion(handoff, mouse, 1, 1, 10); });
  EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  manager->close(0);
  free.set_value();
  sent.wait();
  runLoop->stop();
  device.join();
  EXPECT_TRUE(received.values.empty());
}

TEST_F(SessionHidTest, MotionFromAnotherThreadArrivesOnTheManagersThread) {
  const auto mouse = hid.connect(Kind::mouse);
  permissions.set(Permission::inputMonitoring, true);
  Received received;
  auto manager = hid.createManager();
  manager->setDeviceMatching({});
  manager->registerInputValueCallback(&Received::callback, &received);
  ASSERT_EQ(manager->open(0), platform::kHidReturnSuccess);
  auto runLoop = std::make_shared<ThreadRunLoop>();
  manager->scheduleWithRunLoop(runLoop, platform::RunLoopMode::defaultMode);
  std::thread device([&] { runLoop->run(); });

  MotionHandoff handoff;
  for (int i = 0; i < 50; ++i) hid.reportMotion(handoff, mouse, i, -i, 100 + i);
  // Each report was handed over before reportMotion returned.
  EXPECT_EQ(received.values.size(), 100u);
  EXPECT_EQ(received.thread, device.get_id());
  manager->unscheduleFromRunLoop(runLoop, platform::RunLoopMode::defaultMode);
  manager->close(0);
  runLoop->stop();
  device.join();
  for (size_t i = 0; i < received.values.size(); ++i)
    EXPECT_EQ(received.values[i].timestamp, 100 + i / 2);
}

// A manager scheduled on a run loop of its own, which the test runs (or not).
struct ManagerOnLoop {
  ManagerOnLoop(SessionHid& hid, platform::Dict matching, platform::HidValueCallback callback,
                void* context)
      : manager(hid.createManager()), loop(std::make_shared<ThreadRunLoop>()) {
    manager->setDeviceMatching(std::move(matching));
    manager->registerInputValueCallback(callback, context);
    manager->open(0);
    manager->scheduleWithRunLoop(loop, platform::RunLoopMode::defaultMode);
  }
  std::unique_ptr<platform::HidManager> manager;
  std::shared_ptr<ThreadRunLoop> loop;
};

const platform::Dict kMice{{"DeviceUsagePage", Value(1)}, {"DeviceUsage", Value(2)}};
const platform::Dict kKeyboards{{"DeviceUsagePage", Value(1)}, {"DeviceUsage", Value(6)}};

// A sender left waiting for good cannot be unblocked: end the run instead of
// hanging the suite.
void mustFinish(std::future<bool>& sent, const char* what) {
  if (sent.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
  ADD_FAILURE() << "the report's sender is still waiting: " << what;
  std::fflush(stdout);
  std::_Exit(EXIT_FAILURE);
}

TEST_F(SessionHidTest, AReportWaitsOnceForTheManagersOfItsDeviceOnly) {
  const auto mouse = hid.connect(Kind::mouse);
  permissions.set(Permission::inputMonitoring, true);
  struct Held {
    std::shared_future<void> gate;
    std::vector<platform::HidValue> values;
    std::thread::id thread;
    static void callback(void* context, int, void*, const platform::HidValue& value) {
      auto* self = static_cast<Held*>(context);
      self->gate.wait();
      self->values.push_back(value);
      self->thread = std::this_thread::get_id();
    }
  } held;
  std::promise<void> open;
  held.gate = open.get_future().share();
  ManagerOnLoop mice(hid, kMice, &Held::callback, &held);
  Received other;
  // Open and scheduled, but its run loop never runs: waiting for it would
  // never end.
  ManagerOnLoop keyboards(hid, kKeyboards, &Received::callback, &other);
  std::thread device([&] { mice.loop->run(); });

  MotionHandoff handoff;
  auto sent =
      std::async(std::launch::async, [&] { return hid.reportMotion(handoff, mouse, 3, -4, 77); });
  EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "the sender waits until the values are handed over";
  open.set_value();
  mustFinish(sent, "for a manager of another device");
  EXPECT_TRUE(sent.get());
  ASSERT_EQ(held.values.size(), 2u);
  EXPECT_EQ(held.thread, device.get_id());
  EXPECT_EQ(held.values[0].usage, 0x30u);
  EXPECT_EQ(held.values[0].integerValue, 3);
  EXPECT_EQ(held.values[1].usage, 0x31u);
  EXPECT_EQ(held.values[1].integerValue, -4);
  EXPECT_EQ(held.values[0].timestamp, 77u);
  EXPECT_EQ(held.values[1].timestamp, 77u);
  EXPECT_EQ(handoff.size(), 0u) << "the hand-off lets go of the managers";

  // The same hand-off carries the next report; a keyboard sends none.
  EXPECT_TRUE(hid.reportMotion(handoff, mouse, 1, 0, 78));
  EXPECT_EQ(held.values.size(), 4u);
  EXPECT_FALSE(hid.reportMotion(handoff, hid.connect(Kind::keyboard), 1, 0, 79));
  EXPECT_FALSE(hid.reportMotion(handoff, 999, 1, 0, 80));
  EXPECT_EQ(held.values.size(), 4u);
  mice.loop->stop();
  device.join();
  keyboards.loop->stop();
  keyboards.loop->run();
  EXPECT_TRUE(other.values.empty());
}

TEST_F(SessionHidTest, AManagerOrRunLoopThatGoesNeverLeavesTheReportWaiting) {
  const auto mouse = hid.connect(Kind::mouse);
  permissions.set(Permission::inputMonitoring, true);
  struct Case {
    const char* name;
    bool queued;  // the report waits for the block before `meanwhile`
    std::function<void(ManagerOnLoop&)> meanwhile;
    std::size_t delivered;
  };
  const Case cases[] = {
      {"closed", true, [](ManagerOnLoop& m) { m.manager->close(0); }, 0},
      {"unscheduled", true,
       [](ManagerOnLoop& m) {
         m.manager->unscheduleFromRunLoop(m.loop, platform::RunLoopMode::defaultMode);
       },
       0},
      {"destroyed", true, [](ManagerOnLoop& m) { m.manager.reset(); }, 0},
      // A run loop that ends runs what was queued on it as it winds down.
      {"its run loop stopped", true, [](ManagerOnLoop&) {}, 2},
      {"its run loop ended before", false, [](ManagerOnLoop&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Received received;
    ManagerOnLoop m(hid, kMice, &Received::callback, &received);
    if (!c.queued) {
      m.loop->stop();
      m.loop->run();
    }
    MotionHandoff handoff;
    auto sent =
        std::async(std::launch::async, [&] { return hid.reportMotion(handoff, mouse, 5, 5, 100); });
    if (c.queued) {
      EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
      c.meanwhile(m);
      m.loop->stop();
      m.loop->run();  // on this thread, as the manager's
    }
    mustFinish(sent, c.name);
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(received.values.size(), c.delivered);
  }
}

}  // namespace
}  // namespace tollwick::sim
