/*
 * Runs the input rules on one event tap and carries out their verdicts by posting marked keyboard,
 * mouse and scroll events. update works the tap's mask out from the switches and replaces the tap
 * when the mask changes or the tap stopped working; handleEvent passes each event through
 * autoscroll, the side buttons, zoom and the wheel rule in turn. An autoscroll run is shared under
 * runLock_ between the tap thread's events and the frame timer, which posts pixel scrolls and
 * hands the origin mark to the main queue.
 */
#include "input/mouse_tap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "input/autoscroll_apps.h"
#include "input/autoscroll_feel.h"
#include "input/bracket_keys.h"
#include "input/latency_rule.h"
#include "input/shortcut.h"
#include "input/side_button_rule.h"
#include "input/wheel_rule.h"
#include "input/zoom_apps.h"
#include "input/zoom_keys.h"
#include "input/zoom_rule.h"

namespace tollwick {

namespace et = platform::event_type;
namespace fld = platform::field;

namespace {

constexpr const char* kThreadName = "Tollwick wheel and buttons";

// What the autoscroll rule reads: the buttons, the middle button's drags and
// Escape, down and up.
constexpr platform::EventMask kAutoscrollMask = platform::maskOf(
    {et::leftMouseDown, et::leftMouseUp, et::rightMouseDown, et::rightMouseUp, et::otherMouseDown,
     et::otherMouseUp, et::otherMouseDragged, et::keyDown, et::keyUp});

// The bound keeps the shift within the mask's 64 bits; higher types are never read.
bool autoscrollReads(platform::EventType type) {
  return type < 64 && (kAutoscrollMask & (platform::EventMask{1} << type));
}

}  // namespace

MouseTap::MouseTap(platform::EventServices& services, platform::Threads& threads,
                   platform::TextInput& textInput, const TimeBase& timeBase,
                   std::shared_ptr<platform::Logger> logger)
    : services_(services),
      threads_(threads),
      textInput_(textInput),
      timeBase_(timeBase),
      logger_(std::move(logger)) {
  // The constant tables are built here, so that the tap thread never
  // allocates for them.
  handlesOwnButtons("");
  shortcutFor("");
  zoomsWithCommandKeys("");
  autoscrollsIn("");
}

MouseTap::~MouseTap() {
  // Before any field the handler or a frame reads goes: the frames run on the
  // tap's thread, counted with its callbacks, and none runs after this.
  tap = EventTapThread();
  // The task is taken under runLock_ and cancelled once the lock is released, as endFrames and
  // scrollFrame also do.
  std::shared_ptr<platform::Task> stopping;
  {
    std::lock_guard hold(runLock_);
    stopping = std::move(frameTask_);
  }
  if (stopping) stopping->cancel();
  markDrawing_->gone = true;
}

void MouseTap::setOriginMark(platform::OriginMark* mark, platform::MainQueue& mainQueue) {
  markDrawing_->mark = mark;
  mainQueue_ = &mainQueue;
}

void MouseTap::update() {
  // Autoscroll needs scrolling on as well; its mask adds the buttons, middle drags and keys.
  const Switches& in = switches_.current().switches;
  const bool scroll = in.scroll;
  const bool autoscroll = in.scroll && in.autoscroll;
  const bool buttons = in.buttons;
  platform::EventMask mask =
      (scroll ? platform::maskOf({et::scrollWheel}) : 0) |
      (buttons ? platform::maskOf({et::otherMouseDown, et::otherMouseUp}) : 0) |
      (autoscroll ? kAutoscrollMask : 0);
  // A tap that stopped working is replaced even when the mask is the same.
  if (tap && mask == tapMask && tap.isRunning()) return;
  if (tap) {
    tap.stop();
    tap = EventTapThread();
    switches_.noReaders();
    tapMask = 0;
    // The frame timer lived on that tap's thread.
    endFrames();
  }
  // With every switch off the tap stays off and the logged state is left as it was.
  if (mask == 0) return;
  // listenOnly false: this tap may change or drop events.
  tap = EventTapThread::start(services_, threads_, kThreadName, mask, false,
                              [this](platform::EventType type, platform::Event& event) {
                                return handleEvent(type, event);
                              });
  bool on = bool(tap);
  // A refused tap leaves tap empty, so every later update tries again.
  tapMask = on ? mask : 0;
  // Judged by the tap: a preflight that says yes does not make a refusal a grant.
  const std::string state =
      on ? "event tap on"
      : services_.preflightPostEventAccess()
          ? "event tap refused although Accessibility access is granted (turn "
            "Tollwick off and on again in Privacy & Security, Accessibility)"
          : "event tap refused (no Accessibility access)";
  if (loggedTap_ != state) {
    loggedTap_ = state;
    logger_->info("%{public}s", {state});
  }
}

void MouseTap::stop() {
  tap.stop();
  tap = EventTapThread();
  switches_.noReaders();
  tapMask = 0;
  endFrames();
}

void MouseTap::endFrames() {
  std::shared_ptr<platform::Task> stopping;
  {
    std::lock_guard hold(runLock_);
    // Going idle, clearing framing_ and taking the task in one hold leaves no timer for a run to
    // count on.
    run_.phase = AutoscrollState::Phase::idle;
    framing_ = false;
    stopping = std::move(frameTask_);
  }
  if (stopping) stopping->cancel();
  // A phase that began gets its ended event here, since no frame will come to post it.
  if (phaseBegun_) postScroll(0, 0, platform::scroll_phase::ended);
  phaseBegun_ = false;
  placeMark(std::nullopt);
}

bool MouseTap::tapRunning() const {
  return tap.isRunning();
}

bool MouseTap::handleEvent(platform::EventType type, platform::Event& event) {
  // Tollwick's own events, and so never the wheel rewrite's output twice.
  if (event.integerField(fld::eventSourceUserData) == kPostedMark) return true;
  // One load: every rule reads this snapshot in place.
  const SwitchesInForce& in = switches_.current();
  // The rules in their fixed order: autoscroll, the side buttons, zoom, the
  // wheel; the latency probe counts every wheel event, whatever they answer.
  if (autoscrollReads(type) && !handleAutoscroll(type, event, in)) return false;
  // Other-button presses and releases that autoscroll passed are answered by the side-button rule
  // alone.
  if (type == et::otherMouseDown || type == et::otherMouseUp)
    return handleSideButton(type, event, in);
  // Every other event that got this far, such as keys and drags autoscroll passed, goes on
  // untouched.
  if (type != et::scrollWheel) return true;
  // The clock is read only when measuring.
  std::uint64_t start = measuresLatency_ ? timeBase_.now() : 0;
  RuleVerdict verdict = ZoomRule::decide(type, event, in);
  // The wheel rule sees the event only when zoom's verdict passes it.
  if (verdict.passes()) verdict = WheelRule::decide(type, event, in);
  const bool pass = carryOut(verdict);
  // Recorded after carrying out, so handling includes any posted shortcut.
  if (measuresLatency_) recordWheel(event, start);
  return pass;
}

bool MouseTap::handleSideButton(platform::EventType type, platform::Event& event,
                                const SwitchesInForce& in) {
  // The next button state is stored before the verdict is carried out.
  const SideButtonStep step = SideButtonRule::decide(buttons_, type, event, in);
  buttons_ = step.next;
  const bool pass = carryOut(step.verdict);
  // Only a posted shortcut is logged: back for button kBack, forward otherwise.
  if (step.verdict.kind == RuleVerdict::Kind::post) {
    const bool back = event.integerField(fld::mouseEventButtonNumber) == SideButtonRule::kBack;
    logger_->debug("%{public}s in %{public}s",
                   {back ? "back" : "forward", *in.switches.frontmostApp});
  }
  return pass;
}

bool MouseTap::carryOut(const RuleVerdict& verdict) {
  if (verdict.kind == RuleVerdict::Kind::post) postShortcut(verdict.keys.key, verdict.keys.flags);
  return verdict.passes();
}

bool MouseTap::handleAutoscroll(platform::EventType type, platform::Event& event,
                                const SwitchesInForce& in) {
  const Switches& copy = in.switches;
  const std::int64_t button = event.integerField(fld::mouseEventButtonNumber);
  // Events the autoscroll state has no use for pass without a decision.
  if (autoscrollLeavesAlone(autoscroll_, type, button)) return true;
  const bool key = type == et::keyDown || type == et::keyUp;
  const AutoscrollInput input{
      type, button, event.location(),
      std::uint16_t(key ? event.integerField(fld::keyboardEventKeycode) : 0),
      key && event.integerField(fld::keyboardEventAutorepeat) != 0};
  // Autoscroll is allowed only when a frontmost application is known and its table entry allows
  // it.
  const bool autoscrolls = copy.frontmostApp && in.app.autoscrolls;
  AutoscrollStep step = decideAutoscroll(autoscroll_, input, copy, autoscrolls, timeBase_.now());
  autoscroll_ = std::move(step.next);
  act(step.action);
  if (type == et::otherMouseDragged) publishRun(autoscroll_, false);
  return step.pass;
}

void MouseTap::act(AutoscrollAction action) {
  switch (action) {
    case AutoscrollAction::none:
      return;
    case AutoscrollAction::click:
      postClick();
      return;
    case AutoscrollAction::begin:
      publishRun(autoscroll_, true);
      return;
    case AutoscrollAction::end:
      endRun();
      return;
  }
}

// begins false only moves the pointer of a run already scrolling; begins true copies the whole
// state and starts a timer when none is on.
void MouseTap::publishRun(const AutoscrollState& state, bool begins) {
  bool startTimer = false;
  {
    std::lock_guard hold(runLock_);
    if (!begins) {
      if (run_.phase == AutoscrollState::Phase::scrolling) run_.pointer = state.pointer;
      return;
    }
    run_ = state;
    // framing_ is set inside the hold, so runs begun close together start one timer between them.
    startTimer = !framing_;
    if (startTimer) framing_ = true;
  }
  if (!startTimer) return;
  // Once a run, not a press: the timer's task is made here, on this tap's run loop.
  auto task = EventTapThread::addTimerHere(frameNanos_.load(), [this] { scrollFrame(); });
  std::lock_guard hold(runLock_);
  // A timer that could not be made clears framing_, so the next run tries again.
  if (!task) framing_ = false;
  frameTask_ = std::move(task);
}

void MouseTap::endRun() {
  std::lock_guard hold(runLock_);
  run_.phase = AutoscrollState::Phase::idle;
}

bool MouseTap::autoscrolling() const {
  std::lock_guard hold(runLock_);
  return framing_;
}

void MouseTap::scrollFrame() {
  const Switches& switches = switches_.current().switches;
  AutoscrollState run;
  std::shared_ptr<platform::Task> stopping;
  {
    // The check and the stop in one hold: a run begun meanwhile starts a new timer.
    std::lock_guard hold(runLock_);
    // A scrolling run the switches no longer allow goes idle here, within the same hold as the
    // stop.
    if (run_.phase == AutoscrollState::Phase::scrolling && !autoscrollMayGoOn(run_, switches))
      run_.phase = AutoscrollState::Phase::idle;
    if (run_.phase != AutoscrollState::Phase::scrolling) {
      framing_ = false;
      stopping = std::move(frameTask_);
    }
    run = run_;
  }
  // The timer was just taken or the run is idle: end the phase, hide the mark, post nothing more.
  if (stopping || run.phase != AutoscrollState::Phase::scrolling) {
    if (stopping) stopping->cancel();
    if (phaseBegun_) postScroll(0, 0, platform::scroll_phase::ended);
    phaseBegun_ = false;
    placeMark(std::nullopt);
    return;
  }
  placeMark(run.origin);
  // A tap the system disabled for a slow answer missed events: a release may be among them.
  if (!phaseBegun_) runDisables_ = EventTapThread::disablesHere();
  if (!EventTapThread::isRunningHere() || EventTapThread::disablesHere() != runDisables_)
    return endRunFor("the event tap was disabled");
  const std::uint64_t now = timeBase_.now();
  // The first frame has no previous one and scrolls for one frame interval; later frames use the
  // time since the last.
  const double seconds =
      phaseBegun_ ? double(now - lastFrame_) / 1e9 : double(frameNanos_.load()) / 1e9;
  lastFrame_ = now;
  const platform::Point v = autoscrollVelocity(run.origin, run.pointer);
  // A new phase carries no fractions over from the last run.
  if (!phaseBegun_) rest_ = {};
  // The page moves toward the pointer: a pointer below the origin shows what
  // is below, which is a negative scroll delta.
  rest_.x -= v.x * seconds;
  rest_.y -= v.y * seconds;
  // Truncation toward zero keeps the sign and the fractions carry over: a rest_.y of -2.7 posts -2
  // and keeps -0.7.
  const auto dx = std::int32_t(std::trunc(rest_.x));
  const auto dy = std::int32_t(std::trunc(rest_.y));
  rest_.x -= dx;
  rest_.y -= dy;
  // Once begun, a frame with nothing whole to scroll posts nothing; the first frame posts began
  // even with zero deltas.
  if (phaseBegun_ && dx == 0 && dy == 0) return;
  const std::int64_t phase =
      phaseBegun_ ? platform::scroll_phase::changed : platform::scroll_phase::began;
  // A failed first post leaves phaseBegun_ false, so no ended event follows it.
  if (!postScroll(dy, dx, phase)) return endRunFor("a scroll event could not be made");
  phaseBegun_ = true;
}

bool MouseTap::postScroll(std::int32_t dy, std::int32_t dx, std::int64_t phase) {
  // Without access to post events nothing is made; false lets scrollFrame end the run.
  if (!services_.preflightPostEventAccess()) return false;
  auto event = services_.createPixelScrollEvent(nullptr, dy, dx);
  if (!event) return false;
  event->setIntegerField(fld::scrollWheelEventScrollPhase, phase);
  postMarked(*event);
  return true;
}

void MouseTap::placeMark(std::optional<platform::Point> at) {
  // Only changes are queued; markWanted_ is the frames' side, MarkDrawing the main thread's.
  if (!mainQueue_ || at == markWanted_) return;
  markWanted_ = at;
  // The block holds the shared MarkDrawing, not this object, so it may run after the tap has gone.
  mainQueue_->async([drawing = markDrawing_, at] { drawing->place(at); });
}

void MouseTap::MarkDrawing::place(std::optional<platform::Point> to) {
  // Nothing is drawn once the owner is gone, without a mark, or when the mark already shows there.
  if (gone || !mark || to == at) return;
  if (to)
    mark->show(*to);
  else
    mark->hide();
  at = to;
}

void MouseTap::endRunFor(const char* fault) {
  {
    std::lock_guard hold(runLock_);
    run_.phase = AutoscrollState::Phase::idle;
  }
  logger_->info("autoscroll ended: %{public}s", {fault});
  // The next frame posts the end of the phase, if it began, and stops.
}

void MouseTap::postClick() {
  auto source = services_.createSource(platform::EventSourceState::hidSystem);
  for (auto type : {et::otherMouseDown, et::otherMouseUp}) {
    auto event = services_.createMouseEvent(source.get(), type, autoscroll_.origin, kMiddleButton);
    if (event) postMarked(*event);
  }
}

void MouseTap::postMarked(platform::Event& event) {
  // The mark lets handleEvent pass these events straight through when they reach the tap.
  event.setIntegerField(fld::eventSourceUserData, kPostedMark);
  services_.post(platform::TapLocation::hid, event);
}

void MouseTap::postShortcut(std::uint16_t keyCode, platform::EventFlags flags) {
  struct Modifier {
    std::uint16_t key;
    platform::EventFlags mask;
  };
  static constexpr Modifier kModifiers[] = {{platform::key_code::control, platform::flag::control},
                                            {platform::key_code::command, platform::flag::command}};
  auto source = services_.createSource(platform::EventSourceState::hidSystem);
  platform::EventFlags current = services_.flagsState(platform::EventSourceState::hidSystem);
  // Only Control and Command are pressed, and only when the user does not hold them.
  Modifier press[2];
  int pressed = 0;
  for (const auto& m : kModifiers)
    if ((flags & m.mask) && !(current & m.mask)) press[pressed++] = m;
  auto send = [&](std::uint16_t key, bool down, platform::EventFlags withFlags) {
    auto event = services_.createKeyboardEvent(source.get(), key, down);
    if (!event) return;
    event->setFlags(withFlags);
    services_.post(platform::TapLocation::hid, *event);
  };
  // Each modifier press carries the flags held so far plus its own; the releases take them off in
  // reverse order.
  platform::EventFlags accumulator = current;
  for (int i = 0; i < pressed; ++i) {
    accumulator |= press[i].mask;
    send(press[i].key, true, accumulator);
  }
  // The key itself goes down and up with exactly the verdict's flags.
  send(keyCode, true, flags);
  send(keyCode, false, flags);
  for (int i = pressed - 1; i >= 0; --i) {
    accumulator &= ~press[i].mask;
    send(press[i].key, false, accumulator);
  }
}

void MouseTap::recordWheel(const platform::Event& event, std::uint64_t start) {
  // The summary is logged and the statistics restart only when record reports a full batch.
  if (!LatencyRule::record(stats_, event, start, timeBase_.now(), timeBase_.timebase())) return;
  logger_->info("wheel: %{public}s", {stats_.summary()});
  stats_.reset();
}

void MouseTap::refreshBrackets() {
  // The current layout first, then the ASCII-capable one when it gives no bracket keys.
  std::optional<Brackets> result;
  if (auto source = textInput_.copyCurrentKeyboardLayoutInputSource())
    result = bracketKeys(textInput_, *source);
  if (!result)
    if (auto ascii = textInput_.copyCurrentASCIICapableKeyboardLayoutInputSource())
      result = bracketKeys(textInput_, *ascii);
  // The zoom keys take the same fallback on their own, so they may come from another layout than
  // the brackets.
  std::optional<ZoomKeys> zoom;
  if (auto source = textInput_.copyCurrentKeyboardLayoutInputSource())
    zoom = zoomKeys(textInput_, *source);
  if (!zoom)
    if (auto ascii = textInput_.copyCurrentASCIICapableKeyboardLayoutInputSource())
      zoom = zoomKeys(textInput_, *ascii);
  Switches next = copySwitches();
  // Only a bracket change is logged; a zoom-keys change alone is published quietly.
  const bool changed = next.brackets != result;
  if (changed || next.zoomKeys != zoom) {
    next.brackets = result;
    next.zoomKeys = zoom;
    publish(std::move(next));
  }
  if (!changed) return;
  std::string text = result ? std::to_string(result->back) + " " + std::to_string(result->forward)
                            : "none in this layout";
  logger_->info("back/forward keys: %{public}s", {text});
}

void MouseTap::update(Switches switches) {
  // The count in force replaces the caller's, so a copy taken before an endAutoscroll cannot undo
  // it.
  switches.autoscrollEnds = switches_.current().switches.autoscrollEnds;
  publish(std::move(switches));
}

void MouseTap::endAutoscroll() {
  Switches next = copySwitches();
  ++next.autoscrollEnds;
  publish(std::move(next));
}

void MouseTap::publish(Switches switches) {
  SwitchesInForce next;
  next.switches = std::move(switches);
  const auto& app = next.switches.frontmostApp;
  const auto& apps = next.switches.leftAloneApps;
  // Only a frontmost application named in leftAloneApps is left alone; none known means none left
  // alone.
  next.switches.leftAlone = app && std::find(apps.begin(), apps.end(), *app) != apps.end();
  // Without a frontmost application the entry keeps its defaults: no own buttons, shortcut, zoom
  // or autoscroll.
  if (app) next.app = FrontmostEntry::of(*app);
  // A running tap's thread may hold the snapshot replaced until its next turn.
  auto loop = tap.runLoop();
  // With a running tap, its loop performs turned(generation) at its next turn, after the new
  // snapshot is in force.
  const std::uint64_t generation = switches_.publish(std::move(next), loop != nullptr);
  if (loop) loop->perform([snapshots = &switches_, generation] { snapshots->turned(generation); });
}

Switches MouseTap::copySwitches() const {
  return switches_.current().switches;
}

}  // namespace tollwick
