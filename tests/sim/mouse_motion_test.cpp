// The session's pointer: reports through the acceleration the device holds,
// delivered as HID values and as pointer motion; and the simulated hand.
#include "sim/mouse/mouse_motion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "sim/hid/motion_handoff.h"
#include "sim/hid/pointer_model.h"
#include "sim/mouse/simulated_hand.h"
#include "tests/helpers/agent_fixture.h"
#include "tests/helpers/manager_thread.h"

namespace tollwick::sim {
namespace {

using platform::Array;
using platform::Dict;
using platform::Value;

Value curve(double index, double c1, double c2 = 0, double tangent = 100) {
  auto fixed = [](double v) { return Value(std::int64_t(std::llround(v * 65536))); };
  return Value(Dict{{"HIDAccelIndex", fixed(index)},
                    {"HIDAccelTangentSpeedLinear", fixed(tangent)},
                    {"HIDAccelTangentSpeedParabolicRoot", Value(655360000)},
                    {"HIDAccelGainLinear", fixed(c1)},
                    {"HIDAccelGainParabolic", fixed(c2)}});
}

Acceleration installed(Array curves) {
  return readAcceleration(Dict{{"UserPointerAccelCurvesKey", Value(std::move(curves))}});
}

TEST(PointerModel, InstalledCurvesByTheSlider) {
  // c1 only: P(u) = c1·u, so the gain is c1 · 0.24 at every speed.
  const Acceleration set = installed({curve(1.0, 2.0), curve(0.5, 1.0)});  // any order
  ASSERT_EQ(set.kind, Acceleration::Kind::installedCurves);
  struct Case {
    double slider, gain;
  } cases[] = {{0.5, 0.24}, {1.0, 0.48}, {0.75, 0.36}, {0.1, 0.24}, {3.0, 0.48}};
  for (const auto& c : cases) EXPECT_NEAR(reportGain(set, c.slider, 7), c.gain, 1e-4) << c.slider;

  // Parabolic, continued along its tangent: u = 0.1675·c.
  const Acceleration bent = installed({curve(0.6875, 1.0, 1.0, 1.0)});
  const double u1 = 0.1675 * 4;  // below the tangent speed
  EXPECT_NEAR(reportGain(bent, 0.6875, 4), (u1 + u1 * u1) / u1 * 0.24, 1e-4);
  const double u2 = 0.1675 * 20;  // beyond: P(1) + (u - 1)·P'(1)
  EXPECT_NEAR(reportGain(bent, 0.6875, 20), (2 + (u2 - 1) * 3) / u2 * 0.24, 1e-4);
}

TEST(PointerModel, LinearScalingAndTheSystemsOwnCurves) {
  const Acceleration linear =
      readAcceleration(Dict{{"HIDUseLinearScalingMouseAcceleration", Value(1)},
                            {"UserPointerAccelCurvesKey", Value(Array{})}});
  EXPECT_EQ(linear.kind, Acceleration::Kind::linear);
  EXPECT_DOUBLE_EQ(reportGain(linear, 1.0, 3), reportGain(linear, 1.0, 30));
  EXPECT_GT(reportGain(linear, 2.0, 3), reportGain(linear, 1.0, 3));

  // A set the system cannot read is not used: the system's own curves.
  Value broken = curve(1, 1);
  std::get<Dict>(broken.v)["HIDAccelGainLinear"] = Value("fast");
  for (const Acceleration& own : {readAcceleration(Dict{}), installed({curve(0.5, 1.0), broken})}) {
    EXPECT_EQ(own.kind, Acceleration::Kind::systemCurves);
    EXPECT_GT(reportGain(own, 0.6875, 30), reportGain(own, 0.6875, 1));  // accelerated
    EXPECT_GT(reportGain(own, 2.0, 5), reportGain(own, 0.6875, 5));      // the slider's
  }
  EXPECT_EQ(reportGain(readAcceleration(Dict{}), 0.6875, 0), 0);
}

class MouseMotionTest : public testing::AgentFixture {};

TEST_F(MouseMotionTest, AReportReachesTheManagersAndMovesThePointer) {
  session->setPermission(Permission::inputMonitoring, true);
  const std::uint64_t mouse = session->hid.firstMouse();
  // Installed: a constant 0.5 points a count.
  auto client = session->hid.createSimpleClient();
  const auto services = client->copyServices();
  ASSERT_TRUE(services);
  for (auto& s : *services)
    if (s->conformsTo(1, 2) && !s->conformsTo(0x0D, 5))
      s->setProperty("UserPointerAccelCurvesKey", Value(Array{curve(0.6875, 0.5 / 0.24)}));

  struct Seen {
    std::vector<platform::HidValue> values;
    std::string thread;
  } seen;
  auto manager = session->hid.createManager();
  manager->setDeviceMatching(Dict{{"DeviceUsagePage", Value(1)}, {"DeviceUsage", Value(2)}});
  manager->registerInputValueCallback(
      [](void* context, int, void*, const platform::HidValue& value) {
        auto* s = static_cast<Seen*>(context);
        s->values.push_back(value);
        s->thread = SessionThreads::current() ? SessionThreads::current()->name : "";
      },
      &seen);
  ASSERT_EQ(manager->open(0), platform::kHidReturnSuccess);
  testutil::runManagerOnItsThread(*session, *manager);

  const platform::Point before = session->windowServer.devices().cursor();
  ASSERT_TRUE(session->mouseMotion.report(mouse, 3, -4));
  session->hid.awaitManagers();  // the report does not wait for them; the settle does
  ASSERT_EQ(seen.values.size(), 2u);
  EXPECT_EQ(seen.thread, "hid");
  EXPECT_EQ(seen.values[0].usage, 0x30u);
  EXPECT_EQ(seen.values[0].integerValue, 3);
  EXPECT_EQ(seen.values[1].usage, 0x31u);
  EXPECT_EQ(seen.values[1].integerValue, -4);
  EXPECT_EQ(seen.values[0].timestamp, seen.values[1].timestamp);
  const platform::Point after = session->windowServer.devices().cursor();
  EXPECT_NEAR(after.x - before.x, 1.5, 1e-3);
  EXPECT_NEAR(after.y - before.y, -2.0, 1e-3);

  // A report far past the screen's edge leaves the pointer on it.
  session->mouseMotion.report(mouse, 100000, 0);
  EXPECT_EQ(session->windowServer.devices().cursor().x, 1511);
  EXPECT_FALSE(session->mouseMotion.report(9999, 1, 1));
  manager->close(0);
  session->threads.joinAll();
}

// The parsed curves are kept between reports; every change of what the
// service holds shows in the very next report.
TEST_F(MouseMotionTest, EveryChangeOfTheServicesAccelerationShowsInTheNextReport) {
  const std::uint64_t mouse = session->hid.firstMouse();
  std::uint64_t serviceId = 0;
  for (const auto& s : session->hid.services())
    if (s.deviceId == mouse) serviceId = s.serviceId;
  ASSERT_NE(serviceId, 0u);
  auto write = [&](const char* key, Value value) {
    auto client = session->hid.createSimpleClient();
    for (auto& s : client->copyServices().value_or(platform::HidServiceList{})) {
      if (s->conformsTo(1, 2) && !s->conformsTo(0x0D, 5)) {
        EXPECT_TRUE(s->setProperty(key, value));
      }
    }
  };
  // One curve: the same points per count at every slider position.
  auto constant = [](double gain) { return Value(Array{curve(0.6875, gain / 0.24)}); };
  const double slider = session->mouseMotion.slider();
  const double own = reportGain(readAcceleration(Dict{}), slider, 10) * 10;
  const double linear =
      reportGain(readAcceleration(Dict{{"HIDUseLinearScalingMouseAcceleration", Value(1)}}), slider,
                 10) *
      10;
  ASSERT_NE(own, linear);
  platform::Dict saved, older;

  struct Step {
    const char* name;
    std::function<void()> change;
    double points;  // of a report of 10 counts right after the change
  };
  const Step steps[] = {
      {"the system's own", [] {}, own},
      {"installed",
       [&] {
         write("UserPointerAccelCurvesKey", constant(0.5));
         older = session->hid.saveState();
       },
       5},
      {"replaced", [&] { write("UserPointerAccelCurvesKey", constant(1.25)); }, 12.5},
      {"linear switch under installed curves",
       [&] {
         saved = session->hid.saveState();
         write("HIDUseLinearScalingMouseAcceleration", Value(1));
       },
       12.5},
      {"removed, linear on", [&] { write("UserPointerAccelCurvesKey", Value(Array{})); }, linear},
      {"linear off", [&] { write("HIDUseLinearScalingMouseAcceleration", Value(0)); }, own},
      {"loaded", [&] { session->hid.loadState(saved); }, 12.5},
      {"loaded an older machine", [&] { session->hid.loadState(older); }, 5},
      {"replayed from the journal",
       [&] {
         ASSERT_TRUE(
             session->hid.replay({1'000'000, serviceId, "UserPointerAccelCurvesKey", constant(2)}));
       },
       20},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const double before = session->mouseMotion.moved().dx;
    ASSERT_TRUE(session->mouseMotion.report(mouse, 10, 0));
    EXPECT_NEAR(session->mouseMotion.moved().dx - before, step.points, 1e-3);
    EXPECT_NEAR(session->mouseMotion.gain(mouse, 10).value_or(-1) * 10, step.points, 1e-3);
  }

  // Pulled out: no report. A mouse plugged in afterwards has the system's own.
  ASSERT_TRUE(session->hid.disconnect(mouse));
  EXPECT_FALSE(session->mouseMotion.report(mouse, 10, 0));
  EXPECT_FALSE(session->mouseMotion.gain(mouse, 10));
  const std::uint64_t fresh = session->hid.connect(HidDeviceStore::DeviceKind::mouse);
  EXPECT_NEAR(session->mouseMotion.gain(fresh, 10).value_or(-1) * 10, own, 1e-3);
}

// A manager and a listen-only tap scheduled on one thread, as the
// measurement's are, take each report's values before its pointer event,
// though the report waits for neither: even when both were queued while the
// thread was busy, and the tap's source was added first.
TEST_F(MouseMotionTest, AManagerAndAListenerOnOneThreadTakeEachReportInOrder) {
  session->setPermission(Permission::inputMonitoring, true);
  const std::uint64_t mouse = session->hid.firstMouse();
  std::string order;  // the loop's thread only, until it is read after the settle
  auto manager = session->hid.createManager();
  manager->setDeviceMatching(Dict{{"DeviceUsagePage", Value(1)}, {"DeviceUsage", Value(2)}});
  manager->registerInputValueCallback(
      [](void* context, int, void*, const platform::HidValue& value) {
        if (value.usage == 0x30) *static_cast<std::string*>(context) += 'v';
      },
      &order);
  ASSERT_EQ(manager->open(0), platform::kHidReturnSuccess);
  auto port = session->windowServer.tapCreate(
      platform::TapLocation::session, platform::TapPlacement::headInsert,
      platform::TapOptions::listenOnly, platform::maskOf({platform::event_type::mouseMoved}),
      [](platform::TapProxy, platform::EventType, platform::Event* e, void* info) {
        *static_cast<std::string*>(info) += 'p';
        return e;
      },
      &order);
  ASSERT_TRUE(port);
  std::shared_ptr<platform::RunLoop> loop;
  auto ready = session->threads.makeSemaphore(0);
  session->threads.start("measurement", platform::QualityOfService::utility, [&, ready] {
    loop = session->threads.currentRunLoop();
    loop->addSource(session->windowServer.createRunLoopSource(port),
                    platform::RunLoopMode::commonModes);
    manager->scheduleWithRunLoop(loop, platform::RunLoopMode::defaultMode);
    ready->signal();
    loop->run();
  });
  ready->wait();
  for (int i = 0; i < 3; ++i) {
    // The thread is held busy while the report queues both.
    std::promise<void> busy;
    std::promise<void> release;
    loop->perform([&] {
      busy.set_value();
      release.get_future().wait();
    });
    busy.get_future().wait();
    std::thread reporter([&] { EXPECT_TRUE(session->mouseMotion.report(mouse, 2, 0)); });
    // The report returns without waiting for the thread.
    reporter.join();
    release.set_value();
    session->hid.awaitManagers();
    session->windowServer.awaitListeners();
  }
  EXPECT_EQ(order, "vpvpvp");
  manager->close(0);
  session->windowServer.portInvalidate(*port);
  loop->stop();
  session->threads.joinAll();
}

// The session settles every receiver, the HID managers too, before its clock
// moves on and before each main-loop task: a report handed to a manager
// without its sender waiting has run by then, however slow the manager.
TEST_F(MouseMotionTest, TheSessionSettlesTheManagersBeforeTimeMovesAndBeforeEachTask) {
  session->setPermission(Permission::inputMonitoring, true);
  const std::uint64_t mouse = session->hid.firstMouse();
  struct Slow {
    std::atomic<int> values{0};
    std::shared_future<void> gate;
  } slow;
  auto manager = session->hid.createManager();
  manager->setDeviceMatching(Dict{{"DeviceUsagePage", Value(1)}, {"DeviceUsage", Value(2)}});
  manager->registerInputValueCallback(
      [](void* context, int, void*, const platform::HidValue&) {
        auto* s = static_cast<Slow*>(context);
        s->gate.wait();
        s->values.fetch_add(1);
      },
      &slow);
  ASSERT_EQ(manager->open(0), platform::kHidReturnSuccess);
  testutil::runManagerOnItsThread(*session, *manager);
  const std::function<int()> settlePoints[] = {
      [&] {
        session->advance(1'000'000);
        return slow.values.load();
      },
      [&] {
        int seen = -1;
        session->mainLoop.async([&] { seen = slow.values.load(); });
        session->drain();
        return seen;
      },
  };
  int expected = 0;
  for (const auto& settle : settlePoints) {
    std::promise<void> open;
    slow.gate = open.get_future().share();
    MotionHandoff handoff;
    ASSERT_TRUE(session->hid.reportMotion(handoff, mouse, 1, 1, session->now()));
    // Let on later than the settle would return if it did not wait.
    std::thread opener([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      open.set_value();
    });
    expected += 2;
    EXPECT_EQ(settle(), expected);
    opener.join();
  }
  manager->close(0);
  session->threads.joinAll();
}

TEST_F(MouseMotionTest, TheEventCarriesExactDeltasAndRoundedIntegers) {
  session->setPermission(Permission::accessibility, true);
  struct Got {
    double dx = 0;
    std::int64_t ix = 0, iy = 0;
    platform::Point location;
  } got;
  auto port = session->windowServer.tapCreate(
      platform::TapLocation::session, platform::TapPlacement::headInsert,
      platform::TapOptions::listenOnly, platform::maskOf({platform::event_type::mouseMoved}),
      [](platform::TapProxy, platform::EventType, platform::Event* e, void* info) {
        auto* g = static_cast<Got*>(info);
        g->dx = e->doubleField(4);
        g->ix = e->integerField(4);
        g->iy = e->integerField(5);
        g->location = e->location();
        return e;
      },
      &got);
  ASSERT_TRUE(port);
  auto ready = session->threads.makeSemaphore(0);
  session->threads.start("tap", platform::QualityOfService::utility, [&] {
    auto loop = session->threads.currentRunLoop();
    loop->addSource(session->windowServer.createRunLoopSource(port),
                    platform::RunLoopMode::commonModes);
    ready->signal();
    loop->run();
  });
  ready->wait();
  session->windowServer.tapEnable(*port, true);
  session->windowServer.devices().moveMouse(2.6, -1.4);
  session->windowServer.awaitListeners();
  EXPECT_DOUBLE_EQ(got.dx, 2.6);
  EXPECT_EQ(got.ix, 3);
  EXPECT_EQ(got.iy, -1);
  EXPECT_DOUBLE_EQ(got.location.x, session->windowServer.devices().cursor().x);
  session->windowServer.portInvalidate(*port);
  session->threads.joinAll();
}

TEST(SimulatedHand, ReproducibleFromASeedAndSpanningTheSpeeds) {
  auto reports = [](std::uint64_t seed) { return HandPath(guidedHand(), seed, 1000, 1000).all(); };
  const auto a = reports(5), b = reports(5), c = reports(6);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_TRUE(a[i].at == b[i].at && a[i].dx == b[i].dx && a[i].dy == b[i].dy);
  EXPECT_TRUE(a.size() != c.size() || a[100].dx != c[100].dx);
  EXPECT_GE(a.front().at, 4'000'000'000u);  // still while the panel says "Get ready"
  EXPECT_LT(a.back().at, 40'000'000'000u);
  double slowest = 1e9, fastest = 0;
  for (const auto& r : a) {
    const double perSecond = std::hypot(double(r.dx), double(r.dy)) * 1000;
    slowest = std::min(slowest, perSecond);
    fastest = std::max(fastest, perSecond);
  }
  EXPECT_LE(slowest, 1000);  // single counts, at the rate of the report
  EXPECT_GE(fastest, 52000);
  // At 500 cpi the same hand sends about half the counts.
  const auto half = HandPath({{HandManner::slow, 3}}, 5, 500, 1000).all();
  const auto full = HandPath({{HandManner::slow, 3}}, 5, 1000, 1000).all();
  auto travel = [](const auto& list) {
    double sum = 0;
    for (const auto& r : list) sum += std::hypot(double(r.dx), double(r.dy));
    return sum;
  };
  EXPECT_NEAR(travel(half) / travel(full), 0.5, 0.05);
}

}  // namespace
}  // namespace tollwick::sim
