// One simulated macOS session: owns the machine (clock, window server, HID
// event system and devices, keyboard layouts, permissions, running
// applications, status bar, preferences, log, home folder) and implements
// every platform service the agent uses. Its control methods play the user
// and the hardware. Controls and inspection run on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "sim/app/permissions.h"
#include "sim/app/session_application.h"
#include "sim/app/session_log.h"
#include "sim/app/session_notification_center.h"
#include "sim/app/session_system.h"
#include "sim/app/session_text_input.h"
#include "sim/app/session_workspace.h"
#include "sim/delivery/window_server.h"
#include "sim/events/session_hardware.h"
#include "sim/files/session_files.h"
#include "sim/files/session_folder.h"
#include "sim/hid/hid_journal.h"
#include "sim/hid/hid_persistence.h"
#include "sim/hid/session_hid.h"
#include "sim/mouse/hand_driver.h"
#include "sim/mouse/mouse_motion.h"
#include "sim/runtime/main_loop.h"
#include "sim/runtime/session_clock.h"
#include "sim/runtime/session_signals.h"
#include "sim/runtime/session_threads.h"
#include "sim/runtime/settle_hooks.h"
#include "sim/store/session_defaults.h"
#include "sim/store/session_preferences.h"
#include "sim/ui/session_panels.h"
#include "sim/ui/session_status_bar.h"

namespace tollwick::sim {

struct SessionOptions {
  std::string home;  // the session folder
  SessionClock::Mode clockMode = SessionClock::Mode::virtualTime;
  // Virtual clock: the uptime to start at (0: the clock's own start), so a
  // relaunched scripted agent goes on from where the last one ended.
  std::uint64_t virtualStartNanos = 0;
  bool logToStderr = false;
  // A running agent: real signal handlers, the application's run() blocks,
  // and preference files written by other processes are watched.
  bool live = false;
  // Runs after applicationWillTerminate, with the exit status.
  std::function<void(int)> onExit;
  // The .app folder whose Contents/Info.plist gives the bundle information;
  // empty: a bundle without an information dictionary.
  std::string bundlePath;
  // Inspection of the saved machine: nothing is written back to it.
  bool readOnly = false;

  // A session on the virtual clock with no agent process around it (tests,
  // scripted sessions, inspection of the saved machine).
  static SessionOptions scripted(std::string home) {
    SessionOptions options;
    options.home = std::move(home);
    return options;
  }
};

// The session folder: $TOLLWICK_HOME, else a folder under the user's data directory.
std::string defaultSessionFolder();
// The agent's bundle, Tollwick.app beside the running executable.
std::string bundleBesideExecutable();

class Session {
 public:
  explicit Session(SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Platform& platform() { return platform_; }
  const SessionFolder& folder() const { return folder_; }
  bool readOnly() const { return options_.readOnly; }

  // --- The user and the hardware ---
  void bringToFront(const std::optional<std::string>& bundleId);
  void setPermission(Permission permission, bool granted);
  // The machine sleeps for nanos: taps go quiet, the continuous clock and
  // wall time move on, uptime does not; tasks that fell due run next.
  void sleep(std::uint64_t nanos = 0);
  void wake();
  void switchOut();
  void switchIn();
  // The user locks the screen, or unlocks it: the system's distributed notices.
  void lockScreen();
  void unlockScreen();
  // The system's own change: the live setting, the preference file and the
  // notification. A bare preference write changes the file only.
  void setNaturalScrolling(bool on);
  bool naturalScrolling() const { return naturalScrolling_; }
  bool selectLayout(const std::string& name);
  // The machine's time base; event timestamps are in its ticks.
  void setTimebase(platform::Timebase timebase);
  // The user opens the application again; acted on once it has launched.
  void reopen();
  // Another process writes (or, with none, removes) one of the agent's settings.
  // False when it could not be written, with the reason in why (else on stderr).
  bool writeDefaultFromOutside(const std::string& key, const std::optional<platform::Value>& value,
                               std::string* why = nullptr);
  void deliverSignal(int signo) { signals.deliver(signo); }

  // Machine state in the session folder; folds the HID journal in. False,
  // with the reason in why, when the machine could not be kept.
  bool saveMachine(std::string* why = nullptr);
  // Saves only when what the machine file keeps changed since the last save
  // (or a save failed, so the next call tries again); a HID write the journal
  // took needs no save. Any thread.
  bool keepChanges(std::string* why = nullptr);
  // Times the machine file was written.
  std::uint64_t machineSaves() const { return machineSaves_.load(); }
  // Changes refused at the machine file's limit (and undone), and why the
  // last one was: a request that made one fails with it, whoever saved.
  std::uint64_t refusals() const { return refusals_.load(); }
  std::string lastRefusal() const;

  // Blocks until every receiver has run, or let go, what it was handed so
  // far: each HID manager, then each event tap. The virtual clock does this
  // before it moves on, the main loop before each task.
  void settle();

  // Virtual clock: run due main-queue work, or move time forward.
  void drain() { mainLoop.drain(); }
  void advance(std::uint64_t nanos) { mainLoop.advance(nanos); }
  std::uint64_t now() const { return clock.uptimeNanos(); }

 private:
  SessionOptions options_;
  SessionFolder folder_;

 public:
  SessionClock clock;
  MainLoop mainLoop;
  SessionThreads threads;
  SessionLog log;
  Permissions permissions;
  WindowServer windowServer;
  SessionTextInput textInput;
  SessionHid hid;
  SessionApplication application;
  SessionWorkspace workspace;
  SessionNotificationCenter distributed;
  SessionAppleEvents appleEvents;
  SessionDefaults defaults;
  SessionPreferences preferences;  // the agent's view of the any-application domain
  // System Settings' own view of the same domain: what the user and other
  // processes write. The agent sees it after its next synchronise.
  SessionPreferences systemSettings;
  SessionBundle bundle;
  SessionLoginItems loginItems;
  SessionSystemInfo system;
  SessionStatusBar statusBar;
  SessionSignals signals;
  SessionFiles files;
  SessionPanels panels;
  MouseMotion mouseMotion;
  HandDriver hand;
  // Delivers the client's input from a thread of its own; stopped first.
  SessionHardware hardware;

 private:
  void loadMachine();
  void loadTimebase(const platform::Value* value);
  // What the system gives a mouse when it is connected, from its own settings.
  platform::Dict systemMouseProperties();
  void freshMachine();
  // The machine file's parts other than the HID system's.
  platform::Dict ownState();
  // Sets them from a saved state; rollBack: tells the agent of a frontmost
  // application that changes back.
  void applyOwnParts(const platform::Dict& state, bool rollBack);
  // Empty when the own parts fit their share of the machine file, else what
  // passes it and what to remove.
  static std::string ownStateProblem(const platform::Dict& own);
  // A machine file from before the share: the oldest running applications
  // past it are left out at load, and that is said.
  void fitRunningApplications(platform::Dict& own);
  // The share of the machine file's limit left beside the HID part's, less
  // room for the file's own header and trailer and the "hid" entry.
  static constexpr std::size_t kOwnMaxObjects =
      PlistLimits::kMaxObjects - HidPersistence::kMaxObjects - 64;
  static constexpr std::size_t kOwnMaxBytes =
      PlistLimits::kMaxBytes - HidPersistence::kMaxBytes - (8 << 10);
  // Grows with every change to what the machine file keeps (each part of the
  // machine counts its own, after the change); equal to savedChanges_ when
  // the file (with the HID journal) holds all of it.
  std::uint64_t changeCount() const;
  // keepChanges on the main loop's next turn; one pending at a time.
  void keepChangesSoon();
  void wire();

  platform::Platform platform_;
  HidJournal hidJournal_;
  std::mutex saveMutex_;
  // ownState() as last saved (or loaded): what a refused change goes back
  // to. saveMutex_ held, or loading.
  platform::Dict savedOwn_;
  // HID writes the journal could not take; only a save keeps them.
  std::atomic<std::uint64_t> unjournalled_{0};
  // changeCount() at the last successful save; ~0 before any.
  std::atomic<std::uint64_t> savedChanges_{~std::uint64_t{0}};
  std::atomic<std::uint64_t> machineSaves_{0};
  std::atomic<std::uint64_t> refusals_{0};
  mutable std::mutex refusalMutex_;
  std::string lastRefusal_;  // guarded by refusalMutex_
  std::atomic<bool> savePosted_{false};
  bool loading_ = false;
  // The live natural-scrolling setting the window server applies.
  std::atomic<bool> naturalScrolling_{true};
  // Declared last: set once everything it settles exists, unhooked first,
  // after the destructor has joined the session's threads.
  SettleHooks settleHooks_{clock, &mainLoop, [this] { settle(); }};
};

}  // namespace tollwick::sim
