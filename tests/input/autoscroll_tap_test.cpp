// Middle-button autoscroll through the real tap and the session's window
// server: what the application receives.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "input/autoscroll_feel.h"
#include "input/mouse_tap.h"
#include "sim/runtime/main_loop.h"
#include "sim/runtime/session_threads.h"
#include "sim/ui/session_panels.h"
#include "tests/helpers/tap_session.h"
#include "tests/helpers/tap_switches.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;

struct Button {
  platform::EventType type;
  std::int64_t number;
  bool operator==(const Button&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Button& b) {
  return out << "{" << b.type << " " << b.number << "}";
}

// The thread each call is made on: a session thread's name, else "main"
// (the test's) or "other".
std::string callingThread(const platform::MainQueue& main) {
  if (auto info = sim::SessionThreads::current()) return info->name;
  return main.isMainThread() ? "main" : "other";
}

// The window server as the tap sees it, noting the thread each post comes from.
class PostThreads : public platform::EventServices {
 public:
  PostThreads(platform::EventServices& server, const platform::MainQueue& main)
      : server_(server), main_(main) {}
  std::shared_ptr<platform::MachPort> tapCreate(platform::TapLocation location,
                                                platform::TapPlacement placement,
                                                platform::TapOptions options,
                                                platform::EventMask mask,
                                                platform::TapCallback callback,
                                                void* userInfo) override {
    return server_.tapCreate(location, placement, options, mask, callback, userInfo);
  }
  void tapEnable(platform::MachPort& port, bool on) override { server_.tapEnable(port, on); }
  bool tapIsEnabled(platform::MachPort& port) override { return server_.tapIsEnabled(port); }
  bool portIsValid(platform::MachPort& port) override { return server_.portIsValid(port); }
  void portInvalidate(platform::MachPort& port) override { server_.portInvalidate(port); }
  std::shared_ptr<platform::RunLoopSource> createRunLoopSource(
      std::shared_ptr<platform::MachPort> port) override {
    return server_.createRunLoopSource(std::move(port));
  }
  std::unique_ptr<platform::EventSource> createSource(platform::EventSourceState state) override {
    return server_.createSource(state);
  }
  platform::EventFlags flagsState(platform::EventSourceState state) override {
    return server_.flagsState(state);
  }
  std::unique_ptr<platform::Event> createKeyboardEvent(platform::EventSource* source,
                                                       std::uint16_t key, bool down) override {
    return server_.createKeyboardEvent(source, key, down);
  }
  std::unique_ptr<platform::Event> createMouseEvent(platform::EventSource* source,
                                                    platform::EventType type, platform::Point at,
                                                    std::int64_t button) override {
    return server_.createMouseEvent(source, type, at, button);
  }
  std::unique_ptr<platform::Event> createPixelScrollEvent(platform::EventSource* source,
                                                          std::int32_t dy,
                                                          std::int32_t dx) override {
    return server_.createPixelScrollEvent(source, dy, dx);
  }
  void post(platform::TapLocation location, platform::Event& event) override {
    if (event.type() == et::scrollWheel) {
      std::lock_guard hold(mutex_);
      scrollThreads_.insert(callingThread(main_));
    }
    server_.post(location, event);
  }
  bool preflightPostEventAccess() override { return server_.preflightPostEventAccess(); }
  bool requestPostEventAccess() override { return server_.requestPostEventAccess(); }

  // The threads the scroll events were posted from.
  std::set<std::string> scrollThreads() const {
    std::lock_guard hold(mutex_);
    return scrollThreads_;
  }

 private:
  platform::EventServices& server_;
  const platform::MainQueue& main_;
  mutable std::mutex mutex_;
  std::set<std::string> scrollThreads_;
};

// The session's origin mark, noting the thread each show and hide comes from.
class MarkThreads : public platform::OriginMark {
 public:
  MarkThreads(platform::OriginMark& mark, const platform::MainQueue& main)
      : mark_(mark), main_(main) {}
  void show(platform::Point at) override {
    note();
    mark_.show(at);
  }
  void hide() override {
    note();
    mark_.hide();
  }
  std::set<std::string> threads() const {
    std::lock_guard hold(mutex_);
    return threads_;
  }

 private:
  void note() {
    std::lock_guard hold(mutex_);
    threads_.insert(callingThread(main_));
  }
  platform::OriginMark& mark_;
  const platform::MainQueue& main_;
  mutable std::mutex mutex_;
  std::set<std::string> threads_;
};

struct AutoscrollTapTest : ::testing::Test {
  AutoscrollTapTest() {
    frames.bindToCurrentThread();
    mouseTap.setOriginMark(&mark, frames);
    s.server.received().setFrontmost([this] { return front; });
    testing::setFrontmostApp(mouseTap, front);
    mouseTap.update();
  }
  void TearDown() override { mouseTap.stop(); }

  // The mouse-button events and drags the frontmost application received.
  std::vector<Button> buttons() {
    std::vector<Button> out;
    for (const auto& e : s.server.received().events(front))
      if (e.type != et::mouseMoved && e.type != et::scrollWheel)
        out.push_back({e.type, e.buttonNumber});
    return out;
  }
  void use(const std::string& app) {
    front = app;
    testing::setFrontmostApp(mouseTap, app);
  }

  // The scroll events the frontmost application received: {phase, axis 1, axis 2}.
  std::vector<std::array<std::int64_t, 3>> scrolls() {
    std::vector<std::array<std::int64_t, 3>> out;
    for (const auto& e : s.server.received().events(front))
      if (e.type == et::scrollWheel) {
        EXPECT_EQ(e.isContinuous, 1);
        out.push_back({e.scrollPhase, e.pointDeltaAxis1, e.pointDeltaAxis2});
      }
    return out;
  }
  void frame(int count = 1) { frames.advance(count * frameNanos); }

  std::string front = "com.apple.Safari";
  testing::TapSession s;
  sim::MainLoop frames{s.clock};  // the main queue
  std::uint64_t frameNanos = autoscrollFrameNanos(0);
  sim::SessionPanels panels;
  MarkThreads mark{panels.originMark(), frames};
  PostThreads services{s.server, frames};
  MouseTap mouseTap{services, s.threads, s.textInput, s.timeBase, s.logger};
};

// The frames are the tap thread's: the clock moving on scrolls with no turn of
// the main queue, and only that turn draws the mark.
TEST_F(AutoscrollTapTest, FramesRunOnTheTapsThreadAndTheMarkIsDrawnOnTheMainThread) {
  const platform::Point origin = s.server.devices().cursor();
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 60);
  s.clock.setVirtualNow(s.clock.continuousNanos() + 2 * frameNanos);
  EXPECT_EQ(scrolls().size(), 2u) << "the clock's move waits for the frames due";
  EXPECT_FALSE(panels.markShownAt()) << "handed to the main queue, not drawn yet";
  frames.drain();
  EXPECT_EQ(panels.markShownAt(), origin);

  s.server.devices().buttonUp(2);
  frame(2);
  EXPECT_FALSE(panels.markShownAt());
  EXPECT_EQ(services.scrollThreads(), std::set<std::string>{"Tollwick wheel and buttons"});
  EXPECT_EQ(mark.threads(), std::set<std::string>{"main"});
}

TEST_F(AutoscrollTapTest, AClickStaysAClickAndAHoldAndMoveIsTollwicks) {
  const std::vector<Button> click{{et::otherMouseDown, 2}, {et::otherMouseUp, 2}};
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(2, 1);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), click);

  s.server.received().clear();
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(60, 0);
  s.server.devices().moveMouse(0, 60);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});

  // A left click ends a run and is swallowed; the next one is the user's.
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(30, 0);
  s.server.devices().pressButton(0);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});
  s.server.devices().pressButton(0);
  EXPECT_EQ(buttons(), (std::vector<Button>{{et::leftMouseDown, 0}, {et::leftMouseUp, 0}}));

  // Switched off, the button is the application's again.
  testing::setAutoscroll(mouseTap, false);
  s.server.received().clear();
  s.server.devices().pressButton(2);
  EXPECT_EQ(buttons(), click);
}

TEST_F(AutoscrollTapTest, FramesScrollTowardThePointerFasterFartherOutAndEndThePhase) {
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 8);  // past a click, inside the dead zone
  frame(3);
  // The phase begins, with nothing to scroll yet.
  EXPECT_EQ(scrolls(), (std::vector<std::array<std::int64_t, 3>>{{1, 0, 0}}));
  EXPECT_TRUE(mouseTap.autoscrolling());

  s.server.devices().moveMouse(0, 52);  // 60 below the origin
  s.server.received().clear();
  frame(6);
  auto near = scrolls();
  ASSERT_EQ(near.size(), 6u);
  std::int64_t nearSum = 0;
  for (const auto& e : near) {
    EXPECT_EQ(e[0], 2);
    EXPECT_LT(e[1], 0);  // the page moves down, toward the pointer
    EXPECT_EQ(e[2], 0);
    nearSum += e[1];
  }
  // 50 points beyond the dead zone: 750 points a second, about 75 in six frames.
  EXPECT_NEAR(double(nearSum), -75.0, 1.0);

  s.server.devices().moveMouse(0, 100);  // twice as far beyond it
  s.server.received().clear();
  frame(6);
  std::int64_t farSum = 0;
  for (const auto& e : scrolls()) farSum += e[1];
  EXPECT_LT(farSum, 2 * nearSum - 50);  // more than twice as fast

  // The release ends the phase at the next frame, and the frames stop.
  s.server.devices().buttonUp(2);
  s.server.received().clear();
  frame(3);
  EXPECT_EQ(scrolls(), (std::vector<std::array<std::int64_t, 3>>{{4, 0, 0}}));
  EXPECT_FALSE(mouseTap.autoscrolling());
  EXPECT_EQ(buttons(), std::vector<Button>{});
}

// A display twice as fast gets twice the events, each half the distance.
TEST_F(AutoscrollTapTest, FramesFollowTheDisplaysPace) {
  frameNanos = autoscrollFrameNanos(120);
  mouseTap.setFrameNanos(frameNanos);
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 60);  // 50 points beyond the dead zone
  frame();
  s.server.received().clear();
  frame(12);  // a tenth of a second
  auto events = scrolls();
  ASSERT_EQ(events.size(), 12u);
  std::int64_t sum = 0;
  for (const auto& e : events) sum += e[1];
  EXPECT_NEAR(double(sum), -75.0, 1.0);  // 750 points a second
}

TEST_F(AutoscrollTapTest, AFaultEndsTheRunOnceAndCleanly) {
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 100);
  frame();
  ASSERT_TRUE(mouseTap.autoscrolling());
  ASSERT_TRUE(s.server.disableTap(s.server.taps().at(0).id, sim::TapDisableReason::timeout));
  s.server.received().clear();
  frame(3);
  EXPECT_FALSE(mouseTap.autoscrolling());
  auto got = scrolls();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back()[0], 4);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});
  int logged = 0;
  for (const auto& m : s.log.messages())
    logged += m == "autoscroll ended: the event tap was disabled";
  EXPECT_EQ(logged, 1);
}

TEST_F(AutoscrollTapTest, TheOriginMarkShowsAtThePressWhileARunGoesOnAndEveryEndHidesIt) {
  struct End {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<End> ends{
      {"the release", [&] { s.server.devices().buttonUp(2); }},
      {"another button", [&] { s.server.devices().pressButton(0); }},
      {"Escape", [&] { s.server.devices().typeKey(platform::key_code::escape, 0); }},
      {"another application", [&] { use("com.apple.finder"); }},
      {"Scroll off", [&] { testing::setScroll(mouseTap, false); }},
      {"Autoscroll off", [&] { testing::setAutoscroll(mouseTap, false); }},
      {"sleep", [&] { mouseTap.endAutoscroll(); }},
      {"Quit", [&] { mouseTap.stop(); }},
      {"a disabled tap",
       [&] { s.server.disableTap(s.server.taps().at(0).id, sim::TapDisableReason::timeout); }},
  };
  for (const End& end : ends) {
    SCOPED_TRACE(end.name);
    const platform::Point origin = s.server.devices().cursor();
    s.server.devices().buttonDown(2);
    s.server.devices().moveMouse(0, 4);
    frame(2);
    EXPECT_FALSE(panels.markShownAt());  // a click until the pointer moves on
    s.server.devices().moveMouse(0, 60);
    EXPECT_FALSE(panels.markShownAt());  // a frame hands it to the main queue
    frame();
    EXPECT_EQ(panels.markShownAt(), origin);
    s.server.devices().moveMouse(40, 40);
    frame(2);
    EXPECT_EQ(panels.markShownAt(), origin);  // it stays where the press began

    end.act();
    frame(2);
    EXPECT_FALSE(panels.markShownAt());
    EXPECT_FALSE(mouseTap.autoscrolling());

    s.server.devices().buttonUp(2);
    use("com.apple.Safari");
    testing::setScroll(mouseTap, true);
    testing::setAutoscroll(mouseTap, true);
    mouseTap.update();
    s.server.devices().warpCursor({300, 300});
  }
}

// The application never saw the Escape that ended a run go down: its key-up
// does not come either. The next Escape is the application's, down and up.
TEST_F(AutoscrollTapTest, EscapeThatEndsARunReachesTheApplicationNeitherDownNorUp) {
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 60);
  frame();
  s.server.devices().typeKey(platform::key_code::escape, 0);
  frame();
  EXPECT_FALSE(mouseTap.autoscrolling());
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});
  s.server.devices().typeKey(platform::key_code::escape, 0);
  EXPECT_EQ(buttons(), (std::vector<Button>{{et::keyDown, 0}, {et::keyUp, 0}}));

  // Held, the key repeats before it comes up: the repeats are the same press.
  const auto escape = [&](bool down, bool repeat) {
    auto key = s.server.createKeyboardEvent(nullptr, platform::key_code::escape, down);
    ASSERT_TRUE(key);
    key->setIntegerField(platform::field::keyboardEventAutorepeat, repeat ? 1 : 0);
    s.server.post(platform::TapLocation::hid, *key);
    s.server.awaitListeners();
  };
  s.server.received().clear();
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(0, 60);
  frame();
  escape(true, false);
  escape(true, true);
  escape(true, true);
  escape(false, false);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(), std::vector<Button>{});
}

TEST_F(AutoscrollTapTest, AnApplicationThatDragsWithTheButtonGetsItRaw) {
  use("com.blender.blender");
  s.server.devices().buttonDown(2);
  s.server.devices().moveMouse(60, 0);
  s.server.devices().buttonUp(2);
  EXPECT_EQ(buttons(),
            (std::vector<Button>{
                {et::otherMouseDown, 2}, {et::otherMouseDragged, 2}, {et::otherMouseUp, 2}}));
}

}  // namespace
}  // namespace tollwick
