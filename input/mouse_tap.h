// The one event tap that may change or drop input: wheel notches become the
// lines a notch asks for in the Windows direction, and Control with a notch
// the frontmost application's zoom; side buttons become its back/forward
// shortcut. An application left alone gets every event as it came.
//
// Threads: update, stop, refreshBrackets, endAutoscroll, copySwitches, the
// setters and the destructor: main thread. handleEvent,
// postShortcut and recordWheel: the tap thread (tests call handleEvent on the
// main thread with no tap thread running it at the same time). The switches
// in force are one immutable snapshot (SwitchesSnapshots): the main thread
// replaces it whole, the tap thread reads it with one atomic load an event
// and copies nothing. The tap's handler uses this object: the tap goes with
// it. Autoscroll's frame timer runs on the tap's thread, on its run loop; the
// origin mark is drawn on the main thread, handed there by the main queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "input/autoscroll_feel.h"
#include "input/autoscroll_rule.h"
#include "input/latency_rule.h"
#include "input/latency_stats.h"
#include "input/rule_verdict.h"
#include "input/shortcut.h"
#include "input/side_button_rule.h"
#include "input/switches.h"
#include "input/switches_snapshots.h"
#include "input/time_base.h"
#include "input/wheel_rule.h"
#include "platform/events.h"
#include "platform/log.h"
#include "platform/origin_mark.h"
#include "platform/runtime.h"
#include "platform/text_input.h"
#include "support/event_tap_thread.h"

namespace tollwick {

class MouseTap {
 public:
  static constexpr std::int64_t kWheelBatch = LatencyRule::kBatch;
  // The event source user data of every event Tollwick posts.
  static constexpr std::int64_t kPostedMark = 0x546F6C6C;  // "Toll"

  MouseTap(platform::EventServices& services, platform::Threads& threads,
           platform::TextInput& textInput, const TimeBase& timeBase,
           std::shared_ptr<platform::Logger> logger);
  // Stops the tap and waits for a callback in flight.
  ~MouseTap();
  MouseTap(const MouseTap&) = delete;
  MouseTap& operator=(const MouseTap&) = delete;

  // Starts, keeps, replaces or stops the tap so that it listens to exactly
  // what the switches in force ask for; logs the tap state when it changes.
  void update();
  // Puts `switches` in force, whole, for the events from now on; the tap
  // itself follows at the next update(). leftAlone is worked out here from
  // the frontmost application and the list; autoscrollEnds stays the tap's.
  void update(Switches switches);
  // Stops the tap for good (termination).
  void stop();
  // The tap's handler: true passes the event on, false drops it.
  bool handleEvent(platform::EventType type, platform::Event& event);
  // WheelRule::rewrite.
  static void rewriteWheel(platform::Event& event, bool naturalScrolling, int lines = 3,
                           int characters = 3) {
    WheelRule::rewrite(event, naturalScrolling, lines, characters);
  }
  // One key press with the modifiers the user does not already hold.
  void postShortcut(std::uint16_t keyCode, platform::EventFlags flags);
  // Counts a wheel event's delivery latency and the handling since `start`;
  // logs and restarts every 100 events.
  void recordWheel(const platform::Event& event, std::uint64_t start);
  // Looks the bracket keys, and the zoom keys, up in the current layout (or
  // the ASCII-capable one) and logs the bracket keys when they change.
  void refreshBrackets();

  // A copy of the switches in force, to change and hand back to update.
  Switches copySwitches() const;

  // Ends a hold or a run of autoscroll at the tap's next turn (sleep, quit).
  void endAutoscroll();
  // The display's frame interval, for the runs that start from now on. Any thread.
  void setFrameNanos(std::uint64_t nanos) { frameNanos_ = nanos; }
  // The mark the frames show at a run's origin and hide when it ends, drawn
  // on the main thread through `mainQueue`. Set once, before the first
  // update that can start the tap.
  void setOriginMark(platform::OriginMark* mark, platform::MainQueue& mainQueue);
  // Whether scroll events are being posted now. Main thread.
  bool autoscrolling() const;

  // Set once at start-up, before the first update that can start the tap.
  void setMeasuresLatency(bool on) { measuresLatency_ = on; }
  bool measuresLatency() const { return measuresLatency_; }
  // The wheel's statistics since the last logged batch: the tap thread's,
  // read elsewhere only once a delivery has returned.
  LatencyStats latencyStats() const { return stats_; }

  // Whether the tap really works now.
  bool tapRunning() const;
  const EventTapThread& currentTap() const { return tap; }
  platform::EventMask currentTapMask() const { return tapMask; }

 private:
  // Tap thread: the side-button rule's turn, with its state and its log line.
  bool handleSideButton(platform::EventType type, platform::Event& event,
                        const SwitchesInForce& in);
  // Tap thread: posts what a verdict asks for; true when the event goes on.
  bool carryOut(const RuleVerdict& verdict);
  // The autoscroll rule's part of an event: false drops it.
  bool handleAutoscroll(platform::EventType type, platform::Event& event,
                        const SwitchesInForce& in);
  // Main thread: puts a whole snapshot in force; a running tap's thread
  // frees the one it replaces at its next turn.
  void publish(Switches switches);
  void act(AutoscrollAction action);
  // The held press and its release, at the origin, posted as one click.
  void postClick();
  // Tollwick's own events: marked so that its taps pass them untouched.
  void postMarked(platform::Event& event);
  // Tap thread: a run begins, its pointer moves, it ends.
  void publishRun(const AutoscrollState& state, bool begins);
  void endRun();
  // Tap thread, one a frame while a run goes on: posts the scroll toward
  // the pointer, with its phase; the last one ends the phase.
  void scrollFrame();
  bool postScroll(std::int32_t dy, std::int32_t dx, std::int64_t phase);
  // Main thread, once the tap has gone: a run still going ends now, its
  // phase with it, not on a frame that never comes.
  void endFrames();
  // The frames' thread: hands the origin mark at `at`, or hidden for none,
  // to the main queue when it changes.
  void placeMark(std::optional<platform::Point> at);
  // Tap thread: ends the run for a fault, logged once a run.
  void endRunFor(const char* fault);

  bool measuresLatency_ = false;
  SwitchesSnapshots switches_;
  LatencyStats stats_;          // tap thread only
  SideButtonState buttons_;     // tap thread only
  AutoscrollState autoscroll_;  // tap thread only
  // The run the frames scroll for: written by the tap thread, read by the
  // frames, under runLock_ for a copy.
  mutable std::mutex runLock_;
  AutoscrollState run_;
  bool framing_ = false;  // a frame timer is on, or being started
  std::shared_ptr<platform::Task> frameTask_;
  std::atomic<std::uint64_t> frameNanos_{autoscrollFrameNanos(0)};
  // The frames' own: the tap thread's, and the main thread's once the tap has gone.
  bool phaseBegun_ = false;
  platform::Point rest_;  // fractions of a pixel still to scroll
  std::uint64_t lastFrame_ = 0;
  std::uint64_t runDisables_ = 0;
  std::optional<platform::Point> markWanted_;  // last handed to the main queue
  // The mark as drawn, shared with the blocks handed to the main queue, which
  // draw nothing once this object has gone. Its fields: main thread only.
  struct MarkDrawing {
    platform::OriginMark* mark = nullptr;
    std::optional<platform::Point> at;  // where the mark shows
    bool gone = false;
    void place(std::optional<platform::Point> to);
  };
  const std::shared_ptr<MarkDrawing> markDrawing_ = std::make_shared<MarkDrawing>();
  platform::MainQueue* mainQueue_ = nullptr;  // set once, before the tap starts
  // Main thread only.
  platform::EventMask tapMask = 0;
  std::string loggedTap_;  // the tap's state as last logged

  platform::EventServices& services_;
  platform::Threads& threads_;
  platform::TextInput& textInput_;
  const TimeBase& timeBase_;
  std::shared_ptr<platform::Logger> logger_;
  // Main thread only. Declared last: it goes first, before what its handler reads.
  EventTapThread tap;
};

}  // namespace tollwick
