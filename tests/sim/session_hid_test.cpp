/*
 * Tests SessionHid, a simulated input-device layer driven by the virtual clock's MainLoop. Devices
 * are connected and listed as services whose properties can be read, written, faulted, saved and
 * restored, and matching notifications arrive through a port on the main queue. Managers receive
 * motion values on the run loop they are scheduled on. reportMotion hands a report to each open
 * manager whose matching fits the device and fills a MotionHandoff; awaitDone blocks the sender
 * until those managers have run the report or let it go, and awaitManagers settles every report
 * handed out. Several tests run a manager's loop on its own thread and gate its callback with
 * promises to watch the sender wait.
 */
#include "sim/hid/session_hid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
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

// Virtual time lets loop.drain run queued main-queue work without real waiting; servicesNow lists
// through a fresh simple client and gives an empty list when copyServices fails.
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
  // Filled by addMatchingNotification; matched checks that each callback hands back this same
  // iterator.
  platform::IoIterator iterator = 0;
  std::vector<int> drainedPerCallback;
  // When false, matched records -1 and leaves the iterator full, the case the first test is about.
  bool drainInCallback = true;
  bool ranOnMain = true;

  // Releases each object it takes and counts them; iteratorNext returning 0 ends the loop.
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
    // Stays true only while every callback so far ran on the main thread.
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
  // Drained once after registering, as the watcher does; from here on the callback leaves the
  // iterator full.
  watcher.drain();
  watcher.drainInCallback = false;
  hid.connect(Kind::mouse);
  loop.drain();
  hid.connect(Kind::mouse);
  loop.drain();
  // Only the first connect brought a callback; with the iterator left full, the second arrival was
  // added to it with no callback.
  EXPECT_EQ(watcher.drainedPerCallback, std::vector<int>{-1});
  EXPECT_EQ(watcher.drain(), 2);  // both arrivals wait in the iterator
}

TEST_F(SessionHidTest, OtherMatchingIsRefusedAndNoCallbackIsRegistered) {
  auto port = hid.notificationPortCreate();
  port->setDispatchQueueMain();
  Watcher watcher(hid, loop);
  // A matching dictionary for another class is refused with a non-zero return, and the mouse
  // connected afterwards brings no callback.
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
  // vanishBeforeWrite marks the device to disappear when a property write reaches it.
  ASSERT_TRUE(hid.vanishBeforeWrite(mouse));
  hid.setSystemFault(HidDeviceStore::SystemFault::serviceList, true);
  hid.setSystemFault(HidDeviceStore::SystemFault::notificationPort, true);
  hid.setSystemFault(HidDeviceStore::SystemFault::matching, true);
  // hid2 is built from hid's saved state, so every fault and the pending vanish must survive
  // saveState and loadState for the loop to pass on both.
  SessionHid hid2{loop, permissions};
  hid2.loadState(hid.saveState());
  for (SessionHid* h : {&hid, &hid2}) {
    // The serviceList fault makes copyServices fail outright, and the notificationPort fault makes
    // port creation return null.
    EXPECT_FALSE(h->createSimpleClient()->copyServices());
    EXPECT_EQ(h->notificationPortCreate(), nullptr);
    h->setSystemFault(HidDeviceStore::SystemFault::serviceList, false);
    h->setSystemFault(HidDeviceStore::SystemFault::notificationPort, false);
    auto port = h->notificationPortCreate();
    ASSERT_NE(port, nullptr);
    Watcher watcher(*h, loop);
    // The matching fault is still on, so registration does not succeed even with a working port.
    EXPECT_NE(h->addMatchingNotification(*port, platform::kFirstMatchNotification,
                                         h->serviceMatching("IOHIDEventService"), &Watcher::matched,
                                         &watcher, &watcher.iterator),
              platform::kHidReturnSuccess);

    auto listed = h->createSimpleClient()->copyServices().value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0]->conformsTo(0x01, 0x02));
    // The write fails and the device goes with it: services is empty afterwards and the listed
    // handle can no longer read Product.
    EXPECT_FALSE(listed[0]->setProperty("HIDClickTime", Value(1)));
    EXPECT_TRUE(h->services().empty()) << "pulled out as the write reached it";
    EXPECT_FALSE(listed[0]->copyProperty("Product"));
  }
}

TEST_F(SessionHidTest, ServicesListInConnectionOrderWithTheirUsages) {
  hid.connect(Kind::trackpad);
  hid.connect(Kind::keyboard);
  // An empty product gives the device its kind's default name, the third expected product, and
  // clickTime sets this mouse's HIDClickTime.
  hid.connect(Kind::mouse, {.product = "", .services = 1, .clickTime = 400000000});
  auto services = servicesNow();
  ASSERT_EQ(services.size(), 3u);
  const std::string products[] = {"Apple Internal Trackpad", "Apple Internal Keyboard",
                                  "USB Optical Mouse"};
  // Expected answers per service, in connection order, for the two usage pairs checked in the
  // loop.
  const bool mouseUsage[] = {true, false, true}, touchPad[] = {true, false, false};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(services[i]->copyProperty("Product"), Value(products[i]));
    EXPECT_EQ(services[i]->conformsTo(0x01, 0x02), mouseUsage[i]);
    EXPECT_EQ(services[i]->conformsTo(0x0D, 0x05), touchPad[i]);
  }
  EXPECT_TRUE(services[1]->conformsTo(0x01, 0x06));
  EXPECT_EQ(services[2]->copyProperty("HIDClickTime"), Value(400000000));
  // A device connected without a clickTime has no HIDClickTime of its own, while the simple client
  // reports the event system's value.
  EXPECT_FALSE(services[0]->copyProperty("HIDClickTime"));
  auto client = hid.createSimpleClient();
  EXPECT_EQ(client->copyProperty("HIDClickTime"), Value(500000000));
}

TEST_F(SessionHidTest, FaultsRefuseOrDropWritesUntilCleared) {
  const auto mouse = hid.connect(Kind::mouse);
  const auto other = hid.connect(Kind::mouse);
  auto services = servicesNow();
  ASSERT_TRUE(services[0]->setProperty("HIDClickTime", Value(1)));
  // refuse makes the write fail and keeps the old value; notKept lets the write report success but
  // nothing is stored.
  hid.fault(mouse, "HIDClickTime", HidDeviceStore::Fault::refuse);
  hid.fault(mouse, "UserPointerAccelCurvesKey", HidDeviceStore::Fault::notKept);

  EXPECT_FALSE(services[0]->setProperty("HIDClickTime", Value(2)));
  EXPECT_EQ(services[0]->copyProperty("HIDClickTime"), Value(1));
  EXPECT_TRUE(services[0]->setProperty("UserPointerAccelCurvesKey", Value(platform::Array{})));
  EXPECT_FALSE(services[0]->copyProperty("UserPointerAccelCurvesKey"));
  EXPECT_TRUE(services[1]->setProperty("HIDClickTime", Value(2))) << "other device unaffected";
  EXPECT_EQ(services[1]->copyProperty("HIDClickTime"), Value(2));

  // clearFaults removes both faults from this device, after which writes are stored again.
  hid.clearFaults(mouse);
  EXPECT_TRUE(services[0]->setProperty("HIDClickTime", Value(3)));
  EXPECT_EQ(services[0]->copyProperty("HIDClickTime"), Value(3));

  // kEventSystem addresses the event system itself, so the client's write is refused and the old
  // value stays.
  hid.fault(HidDeviceStore::kEventSystem, "HIDClickTime", HidDeviceStore::Fault::refuse);
  auto client = hid.createSimpleClient();
  EXPECT_FALSE(client->setProperty("HIDClickTime", Value(7)));
  EXPECT_EQ(client->copyProperty("HIDClickTime"), Value(500000000));

  // Disconnecting invalidates service handles taken earlier, and a second disconnect of the same
  // id returns false.
  EXPECT_TRUE(hid.disconnect(other));
  EXPECT_FALSE(services[1]->setProperty("HIDClickTime", Value(4))) << "device gone";
  EXPECT_FALSE(services[1]->copyProperty("Product"));
  EXPECT_FALSE(hid.disconnect(other));
}

TEST_F(SessionHidTest, MonitorRefusalLeavesTheSimpleClient) {
  // The refusal applies to the monitor client type only; the simple client is still created.
  hid.setMonitorClientRefused(true);
  EXPECT_FALSE(hid.createClient(platform::HidClientType::monitor));
  EXPECT_TRUE(hid.createSimpleClient());
  hid.setMonitorClientRefused(false);
  EXPECT_TRUE(hid.createClient(platform::HidClientType::monitor));
}

TEST_F(SessionHidTest, ChangeListenerHearsAcceptedChangesOnly) {
  int changes = 0;
  // Counted: a connect, a write that changes a value, a disconnect; an equal write and a refused
  // write add nothing.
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
  // services = 2 gives this mouse two services, so servicesNow()[1] is its second service and the
  // trackpad's is third.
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
  // The saved dictionary must come back identical from the restored instance, and services must
  // keep their ids, kinds, usages and properties.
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
  // notKept came along: the write succeeds but nothing is stored; the event-system refusal and the
  // monitor refusal also survived.
  EXPECT_TRUE(services[0]->setProperty("HIDClickTime", Value(1)));
  EXPECT_FALSE(services[0]->copyProperty("HIDClickTime"));
  EXPECT_FALSE(client->setProperty("HIDClickTime", Value(1)));
  EXPECT_FALSE(restored.createClient(platform::HidClientType::monitor));
  // The id counters resume past the saved ones, so a fresh device and its service get larger ids
  // than any restored.
  const auto fresh = restored.connect(Kind::mouse);
  EXPECT_GT(fresh, before.back().deviceId);
  EXPECT_GT(restored.services().back().serviceId, before.back().serviceId);
}

TEST_F(SessionHidTest, LoadSkipsWhatDoesNotReadAsAMachine) {
  hid.connect(Kind::mouse);
  // Devices holds a non-dictionary, a dictionary with only an id and one of an unknown kind, and
  // EventSystem is not a dictionary; each is skipped.
  platform::Dict broken{
      {"Devices",
       Value(platform::Array{Value(7), Value(platform::Dict{{"Id", Value(3)}}),
                             Value(platform::Dict{{"Id", Value(4)},
                                                  {"Kind", Value("toaster")},
                                                  {"Product", Value("x")},
                                                  {"Services", Value(platform::Array{})}})})},
      {"EventSystem", Value("nope")}};
  // Loading replaces what was there: the mouse connected above is gone, the event system falls
  // back to its default click time, and ids restart at 1.
  hid.loadState(broken);
  EXPECT_TRUE(hid.services().empty());
  EXPECT_EQ(hid.eventSystemProperties(),
            (platform::Dict{{"HIDClickTime", Value(HidDeviceStore::kDefaultClickTime)}}));
  EXPECT_EQ(hid.connect(Kind::mouse), 1u);
}

TEST_F(SessionHidTest, AccessFollowsInputMonitoring) {
  // Before any request the answer is unknown; a request is counted once on the Permissions object
  // and, without the permission, turns the answer to denied.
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

// Records every value and the thread of the last callback; each value must come with a success
// result.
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
  // This matching takes the mouse but not the keyboard, as the reportMotion calls below show.
  manager->setDeviceMatching({{"DeviceUsagePage", Value(1)}, {"DeviceUsage", Value(2)}});
  Received received;
  manager->registerInputValueCallback(&Received::callback, &received);
  // open fails until input monitoring is granted.
  EXPECT_EQ(manager->open(0), platform::kHidReturnNotPermitted);
  auto runLoop = std::make_shared<ThreadRunLoop>();
  manager->scheduleWithRunLoop(runLoop, platform::RunLoopMode::defaultMode);
  // The run loop runs on its own thread, so received.thread shows where values were delivered.
  std::thread device([&] { runLoop->run(); });
  MotionHandoff handoff;
  // The device is known, so the call returns true, but with the manager not open nothing goes into
  // the hand-off.
  EXPECT_TRUE(hid.reportMotion(handoff, mouse, 1, 1, 10));  // not open: dropped
  EXPECT_EQ(handoff.size(), 0u);

  permissions.set(Permission::inputMonitoring, true);
  ASSERT_EQ(manager->open(0), platform::kHidReturnSuccess);
  EXPECT_TRUE(hid.reportMotion(handoff, mouse, 3, -2, 1000));
  // A keyboard sends no motion, so this report returns false.
  EXPECT_FALSE(hid.reportMotion(handoff, keyboard, 3, -2, 1001));
  // A mouse connected after the manager opened is matched as well.
  const auto late =
      hid.connect(Kind::mouse, {.product = "Later Mouse", .services = 1, .clickTime = {}});
  EXPECT_TRUE(hid.reportMotion(handoff, late, 5, 0, 2000));
  // awaitManagers returns once the managers have run every report, so the values are complete
  // before the loop is stopped.
  hid.awaitManagers();
  const auto deviceThread = device.get_id();
  runLoop->stop();
  device.join();
  EXPECT_EQ(received.thread, deviceThread) << "values arrive on the scheduled run loop";
  ASSERT_EQ(received.values.size(), 4u);
  // Each report gives two values, one per count, both stamped with the report's timestamp.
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
  // This first task blocks the manager's run-loop thread until free is set, so the report can only
  // sit queued.
  runLoop->perform([&] {
    busy.set_value();
    free.get_future().wait();
  });
  std::thread device([&] { runLoop->run(); });
  busy.get_future().wait();
  MotionHandoff handoff;
  // The sender runs on its own thread because awaitDone blocks until the queued report is run or
  // let go.
  auto sent = std::async(std::launch::async, [&] {
    hid.reportMotion(handoff, mouse, 1, 1, 10);
    handoff.awaitDone();
  });
  EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // Closing releases the queued report without running it, so the sender finishes while the run
  // loop is still blocked.
  manager->close(0);
  EXPECT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "a closed manager lets its reports go at once";
  free.set_value();
  sent.wait();
  runLoop->stop();
  device.join();
  // The report was dropped, not delivered later once the loop freed up.
  EXPECT_TRUE(received.values.empty());
}

TEST_F(SessionHidTest, MotionFromAnotherThreadArrivesOnTheManagersThread) {
  const auto mouse = hid.connect(Kind::mouse);
  permissions.set(Permission::inputMonitoring, true);
  Received received;
  auto manager = hid.createManager();
  // Empty matching takes every device.
  manager->setDeviceMatching({});
  manager->registerInputValueCallback(&Received::callback, &received);
  ASSERT_EQ(manager->open(0), platform::kHidReturnSuccess);
  auto runLoop = std::make_shared<ThreadRunLoop>();
  manager->scheduleWithRunLoop(runLoop, platform::RunLoopMode::defaultMode);
  std::thread device([&] { runLoop->run(); });

  MotionHandoff handoff;
  // More than the queue holds: the sender waits for room, nothing is lost.
  for (int i = 0; i < 50; ++i) hid.reportMotion(handoff, mouse, i, -i, 100 + i);
  hid.awaitManagers();
  EXPECT_EQ(received.values.size(), 100u);
  EXPECT_EQ(received.thread, device.get_id());
  manager->unscheduleFromRunLoop(runLoop, platform::RunLoopMode::defaultMode);
  manager->close(0);
  runLoop->stop();
  device.join();
  // Two values per report in sending order, so value i belongs to report i / 2: value 5 carries
  // stamp 102.
  for (size_t i = 0; i < received.values.size(); ++i)
    EXPECT_EQ(received.values[i].timestamp, 100 + i / 2);
}

// A manager scheduled on a run loop of its own, which the test runs (or not).
struct ManagerOnLoop {
  // Creates, matches, registers, opens and schedules in one step; open's result is not checked, so
  // tests grant input monitoring first.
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
  // _Exit skips destructors, which would block on the still-waiting async future; stdout is
  // flushed first so the failure is printed.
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
      // Holds the manager's run-loop thread inside the callback until the test opens the gate.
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
  auto sent = std::async(std::launch::async, [&] {
    const bool known = hid.reportMotion(handoff, mouse, 3, -4, 77);
    handoff.awaitDone();
    return known;
  });
  EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "the sender waits until the values are handed over";
  open.set_value();
  // The sender finishes once the mice manager has run the report, without waiting on the keyboards
  // manager whose loop never runs.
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
  handoff.awaitDone();
  EXPECT_EQ(held.values.size(), 4u);
  EXPECT_FALSE(hid.reportMotion(handoff, hid.connect(Kind::keyboard), 1, 0, 79));
  // 999 is not a connected device id, so the report is unknown and returns false.
  EXPECT_FALSE(hid.reportMotion(handoff, 999, 1, 0, 80));
  EXPECT_EQ(held.values.size(), 4u);
  mice.loop->stop();
  device.join();
  // Stopped before run, the keyboards loop ends on this thread without delivering anything.
  keyboards.loop->stop();
  keyboards.loop->run();
  EXPECT_TRUE(other.values.empty());
}

TEST_F(SessionHidTest, AManagerOrRunLoopThatGoesNeverLeavesTheReportWaiting) {
  const auto mouse = hid.connect(Kind::mouse);
  permissions.set(Permission::inputMonitoring, true);
  struct Case {
    const char* name;
    bool queued;  // the report is queued before `meanwhile`
    // Queued: what lets the report go before the manager's run loop runs at
    // all (none: the run loop's end does). Not queued: done after the end.
    std::function<void(ManagerOnLoop&)> meanwhile;
  };
  const Case cases[] = {
      {"closed", true, [](ManagerOnLoop& m) { m.manager->close(0); }},
      {"unscheduled", true,
       [](ManagerOnLoop& m) {
         m.manager->unscheduleFromRunLoop(m.loop, platform::RunLoopMode::defaultMode);
       }},
      {"destroyed", true, [](ManagerOnLoop& m) { m.manager.reset(); }},
      // A run loop that ends lets what waits go unrun, as a tap's does.
      {"its run loop stopped", true, nullptr},
      {"its run loop ended before", false, nullptr},
      // Open again, it takes the report, which its ended run loop cannot run.
      {"opened again after its run loop ended", false,
       [](ManagerOnLoop& m) { m.manager->open(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Received received;
    ManagerOnLoop m(hid, kMice, &Received::callback, &received);
    // For the cases not queued, the run loop is ended before the report is sent, and meanwhile
    // runs after that end.
    if (!c.queued) {
      m.loop->stop();
      m.loop->run();
      if (c.meanwhile) c.meanwhile(m);
    }
    MotionHandoff handoff;
    auto sent = std::async(std::launch::async, [&] {
      const bool known = hid.reportMotion(handoff, mouse, 5, 5, 100);
      handoff.awaitDone();
      return known;
    });
    if (c.queued) {
      // The report sits on a loop that is not running, so its sender is still waiting.
      EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
      if (c.meanwhile) {
        c.meanwhile(m);
        EXPECT_EQ(sent.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "let go at once, not at the run loop's end";
      }
      // Stop then run ends the loop and lets what is queued go unrun, which is what frees the
      // sender in the cases with no meanwhile.
      m.loop->stop();
      m.loop->run();  // on this thread, as the manager's
    }
    mustFinish(sent, c.name);
    EXPECT_TRUE(sent.get());
    // In every case the callback never ran.
    EXPECT_TRUE(received.values.empty());
  }
}

// A manager's values, read from the test's thread; a report whose timestamp
// has a gate waits in the callback until the test lets it on.
struct Gated {
  std::mutex mutex;
  std::vector<platform::HidValue> values;
  std::map<std::uint64_t, std::shared_future<void>> gates;  // set up front
  static void callback(void* context, int, void*, const platform::HidValue& value) {
    auto* self = static_cast<Gated*>(context);
    // Only the first value of a gated report waits; gates needs no lock because it is filled
    // before any loop starts.
    auto gate = self->gates.find(value.timestamp);
    if (value.usage == 0x30 && gate != self->gates.end()) gate->second.wait();
    std::lock_guard lock(self->mutex);
    self->values.push_back(value);
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return values.size();
  }
};

// Each sender waits for what it handed to each manager: neither a fast
// manager nor another thread's report ends the wait early, and a slow manager
// holds only the reports it has not yet run.
TEST_F(SessionHidTest, AReportsWaitIsPerManagerAndPerReport) {
  const auto mouse = hid.connect(Kind::mouse);
  permissions.set(Permission::inputMonitoring, true);
  std::promise<void> first, second;
  Gated slow;
  // The slow manager holds report 1 at its first value until first is set, and report 2 until
  // second is set.
  slow.gates = {{1, first.get_future().share()}, {2, second.get_future().share()}};
  Gated fast;
  ManagerOnLoop slowManager(hid, kMice, &Gated::callback, &slow);
  ManagerOnLoop fastManager(hid, kMice, &Gated::callback, &fast);
  std::thread slowThread([&] { slowManager.loop->run(); });
  std::thread fastThread([&] { fastManager.loop->run(); });
  // Each report is sent from its own thread with its own hand-off, so each sender's wait covers
  // only its own report.
  auto report = [&](MotionHandoff& handoff, std::uint64_t stamp) {
    return std::async(std::launch::async, [&, stamp] {
      const bool known = hid.reportMotion(handoff, mouse, 1, 1, stamp);
      handoff.awaitDone();
      return known;
    });
  };
  MotionHandoff one, two;
  auto sentOne = report(one, 1);
  EXPECT_EQ(sentOne.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  auto sentTwo = report(two, 2);
  // The fast manager runs both reports; the slow one is held at the first.
  for (int i = 0; i < 1000 && fast.count() < 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Four values mean the fast manager ran both reports, yet sentOne still waits on the slow
  // manager.
  ASSERT_EQ(fast.count(), 4u);
  // Both reports are handed out by now: the settle takes both.
  auto settled = std::async(std::launch::async, [&] { hid.awaitManagers(); });
  EXPECT_EQ(sentOne.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_EQ(sentTwo.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  first.set_value();
  mustFinish(sentOne, "for the slow manager's first report");
  // The slow manager's second report still runs: its sender and the settle wait.
  EXPECT_EQ(sentTwo.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_EQ(settled.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  // Two: report 1's values are in, and report 2's first value is held at its gate.
  EXPECT_EQ(slow.count(), 2u);
  second.set_value();
  mustFinish(sentTwo, "for the slow manager's second report");
  settled.wait();
  for (Gated* manager : {&slow, &fast}) {
    EXPECT_EQ(manager->count(), 4u);
    for (std::size_t i = 0; i < manager->count(); ++i)
      EXPECT_EQ(manager->values[i].timestamp, 1 + i / 2);
  }
  for (auto* m : {&slowManager, &fastManager}) m->loop->stop();
  slowThread.join();
  fastThread.join();
}

// A full queue holds its sender until a slot frees; no report is dropped.
TEST_F(SessionHidTest, AFullQueueHoldsItsSenderUntilThereIsRoom) {
  const auto mouse = hid.connect(Kind::mouse);
  permissions.set(Permission::inputMonitoring, true);
  std::promise<void> open;
  Gated held;
  // One report more than the queue holds, so the last send must wait for room.
  const std::uint64_t reports = HidReportQueue::kReports + 1;
  // Gating report 1 keeps the manager stuck in its callback, so no slot frees until open is set.
  held.gates = {{1, open.get_future().share()}};
  ManagerOnLoop m(hid, kMice, &Gated::callback, &held);
  std::thread device([&] { m.loop->run(); });
  MotionHandoff handoff;
  std::atomic<std::uint64_t> handed{0};
  auto sent = std::async(std::launch::async, [&] {
    for (std::uint64_t stamp = 1; stamp <= reports; ++stamp) {
      hid.reportMotion(handoff, mouse, std::int64_t(stamp), 0, stamp);
      // While report 1 is held, handed stops at reports - 1: the last send blocks, so the report
      // being run still holds its slot.
      handed = stamp;
    }
    return true;
  });
  EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "the report after a full queue waits for room";
  EXPECT_EQ(handed.load(), reports - 1);
  open.set_value();
  mustFinish(sent, "for room");
  hid.awaitManagers();
  // Each report gives two values, so 2 * reports in all means none was dropped.
  EXPECT_EQ(held.count(), 2 * reports);
  for (std::uint64_t i = 0; i < held.count(); ++i) EXPECT_EQ(held.values[i].timestamp, 1 + i / 2);
  m.loop->stop();
  device.join();
}

}  // namespace
}  // namespace tollwick::sim
