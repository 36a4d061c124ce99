// Where a post may come from, against the receivers that share its thread: a
// modifying tap, a listen-only tap and a HID manager, all on one session
// thread. Whatever the origin, the post returns, the event goes through both
// taps to the application, and the settle alone is enough to see it there.
// Each row runs in a child process that a deadline ends, so a post that waits
// for its own thread fails the row instead of hanging the suite.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "sim/session.h"
#include "tests/helpers/deadline.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

namespace et = platform::event_type;
namespace fld = platform::field;

enum class Origin { mainThread, modifyingCallback, listenerCallback, managerCallback, timerBlock };

constexpr std::int64_t kPostedKey = 42;
constexpr std::uint64_t kTimerInterval = 10'000'000;

// The child's one session and what its receivers saw (a child runs one row).
Session* gSession = nullptr;
Origin gOrigin = Origin::mainThread;
std::atomic<bool> gPosted{false};
std::atomic<int> gModifyingSaw{0};
std::atomic<int> gListenerSaw{0};

// Posts the key once, from wherever this is called.
void postOnce() {
  if (gPosted.exchange(true)) return;
  auto key = gSession->windowServer.createKeyboardEvent(nullptr, kPostedKey, true);
  gSession->windowServer.post(platform::TapLocation::hid, *key);
}

bool isPostedKey(platform::EventType type, platform::Event* event) {
  return type == et::keyDown && event->integerField(fld::keyboardEventKeycode) == kPostedKey;
}

platform::Event* modifyingTap(platform::TapProxy, platform::EventType type, platform::Event* event,
                              void*) {
  if (isPostedKey(type, event)) ++gModifyingSaw;
  if (type == et::scrollWheel && gOrigin == Origin::modifyingCallback) postOnce();
  return event;
}

platform::Event* listenerTap(platform::TapProxy, platform::EventType type, platform::Event* event,
                             void*) {
  if (isPostedKey(type, event)) ++gListenerSaw;
  if (type == et::scrollWheel && gOrigin == Origin::listenerCallback) postOnce();
  return event;
}

void managerCallback(void*, int, void*, const platform::HidValue&) {
  if (gOrigin == Origin::managerCallback) postOnce();
}

// Exit status: 0 as it should be; 2 a receiver or the application missed the
// post after the settle; the deadline's signal when something hung.
int postFrom(Origin origin) {
  testutil::TempFolder home;
  Session session(SessionOptions::scripted(home.path().string()));
  gSession = &session;
  gOrigin = origin;
  session.setPermission(Permission::accessibility, true);
  session.setPermission(Permission::inputMonitoring, true);
  session.bringToFront("com.apple.Safari");

  auto& server = session.windowServer;
  const auto mask = platform::maskOf({et::keyDown, et::scrollWheel});
  auto modifying =
      server.tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                       platform::TapOptions::defaultTap, mask, modifyingTap, nullptr);
  auto listener =
      server.tapCreate(platform::TapLocation::session, platform::TapPlacement::tailAppend,
                       platform::TapOptions::listenOnly, mask, listenerTap, nullptr);
  auto manager = session.hid.createManager();
  manager->setDeviceMatching(
      platform::Dict{{"DeviceUsagePage", platform::Value(1)}, {"DeviceUsage", platform::Value(2)}});
  manager->registerInputValueCallback(managerCallback, nullptr);
  manager->open(0);

  std::shared_ptr<platform::RunLoop> loop;
  std::shared_ptr<platform::Task> timer;
  auto ready = session.threads.makeSemaphore(0);
  session.threads.start("receivers", platform::QualityOfService::userInteractive, [&, ready] {
    loop = session.threads.currentRunLoop();
    loop->addSource(server.createRunLoopSource(modifying), platform::RunLoopMode::commonModes);
    loop->addSource(server.createRunLoopSource(listener), platform::RunLoopMode::commonModes);
    manager->scheduleWithRunLoop(loop, platform::RunLoopMode::defaultMode);
    if (origin == Origin::timerBlock) timer = loop->addTimer(kTimerInterval, postOnce);
    // From inside the run: a timer whose loop is not yet running misses its firing.
    loop->perform([ready] { ready->signal(); });
    loop->run();
  });
  ready->wait();

  switch (origin) {
    case Origin::mainThread:
      postOnce();
      break;
    case Origin::modifyingCallback:
    case Origin::listenerCallback:
      server.devices().scrollWheel(1, 0);
      break;
    case Origin::managerCallback:
      session.mouseMotion.report(session.hid.firstMouse(), 3, -4);
      break;
    case Origin::timerBlock:
      session.advance(kTimerInterval);
      break;
  }
  session.settle();
  const auto received = server.received().events("com.apple.Safari");
  int keys = 0;
  for (const auto& event : received)
    if (event.type == et::keyDown && event.keyCode == kPostedKey) ++keys;
  if (timer) timer->cancel();
  const bool seen =
      gPosted.load() && keys == 1 && gModifyingSaw.load() == 1 && gListenerSaw.load() == 1;
  return seen ? 0 : 2;
}

TEST(PostOriginsTest, APostFromAnyOriginReachesItsThreadsReceiversAndIsSettled) {
  const struct {
    const char* name;
    Origin origin;
  } rows[] = {
      {"the main thread", Origin::mainThread},
      {"a modifying tap's callback", Origin::modifyingCallback},
      {"a listen-only tap's callback", Origin::listenerCallback},
      {"a HID manager's callback", Origin::managerCallback},
      {"a timer on the receivers' thread", Origin::timerBlock},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(testutil::runWithDeadline([&] { return postFrom(row.origin); }, 20), "exited 0")
        << "posted from " << row.name
        << "; exited 2: missed after the settle; signal 14: the post waited for its own thread";
  }
}

}  // namespace
}  // namespace tollwick::sim
