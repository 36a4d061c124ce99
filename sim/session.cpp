/*
 * Builds one simulated session and keeps its machine state on disk. The constructor builds the
 * parts in their declared order, loads the machine file or builds a fresh machine, then wires the
 * change listeners. Saving rests on a change count: changeCount() adds up every part's own
 * counter, and a successful save stores that sum in savedChanges_, so keepChanges writes only when
 * the sum has moved. HID property writes go first to a journal, which saveMachine folds into the
 * file. The session's own part has a size share, and a save that would pass it rolls the parts
 * back to savedOwn_.
 */
#include "sim/session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/files/safe_file.h"
#include "sim/store/plist_file.h"

namespace tollwick::sim {

namespace fs = std::filesystem;

namespace {

// Any failure gives an empty dictionary rather than an error: an empty path, an unreadable file, a
// parse failure or a root that is not a dictionary.
platform::Dict readInfoPlist(const std::string& bundlePath) {
  if (bundlePath.empty()) return {};
  std::ifstream file(bundlePath + "/Contents/Info.plist", std::ios::binary);
  if (!file) return {};
  std::stringstream bytes;
  bytes << file.rdbuf();
  auto value = parsePlist(bytes.str());
  if (value && value->isDict()) return *value->asDict();
  return {};
}

// An absent name is stored as an empty string, and textOrNone turns that back into nullopt on
// load. After a save and a load, an empty name and no name are therefore the same.
platform::Value optionalText(const std::optional<std::string>& text) {
  return platform::Value(text.value_or(""));
}

// A null pointer, a value that is not a string, and an empty string all give nullopt.
std::optional<std::string> textOrNone(const platform::Value* value) {
  if (!value || !value->asString() || value->asString()->empty()) return std::nullopt;
  return *value->asString();
}

}  // namespace

// TOLLWICK_HOME is used as it stands; otherwise XDG_DATA_HOME/tollwick/session; otherwise
// HOME/.local/share/tollwick/session, with /tmp taking HOME's place. An empty variable counts as
// unset.
std::string defaultSessionFolder() {
  if (const char* home = std::getenv("TOLLWICK_HOME"); home && *home) return home;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return std::string(data) + "/tollwick/session";
  const char* user = std::getenv("HOME");
  return std::string(user && *user ? user : "/tmp") + "/.local/share/tollwick/session";
}

// Resolves the /proc/self/exe link. If that fails the result is an empty path, which the bundle
// takes as having no information dictionary.
std::string bundleBesideExecutable() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return (exe.parent_path() / "Tollwick.app").string();
}

// Members are built in the header's declaration order, so each part receives references only to
// parts already constructed. The exit callback saves the machine before handing the status on to
// options_.onExit.
Session::Session(SessionOptions options)
    : options_(std::move(options)),
      folder_(options_.home),
      clock(options_.clockMode),
      mainLoop(clock),
      threads(clock),
      log(clock, "Tollwick", folder_.systemLog, options_.logToStderr),
      windowServer(permissions, clock),
      hid(mainLoop, permissions),
      application(mainLoop, options_.live,
                  [this](int status) {
                    saveMachine();
                    if (options_.onExit) options_.onExit(status);
                  }),
      workspace(mainLoop),
      distributed(mainLoop),
      defaults(folder_.appDefaults),
      preferences(folder_.globalDefaults),
      systemSettings(folder_.globalDefaults),
      bundle(options_.bundlePath, readInfoPlist(options_.bundlePath)),
      system(folder_.home),
      signals(mainLoop, options_.live),
      files(folder_.home),
      mouseMotion(hid, windowServer, preferences, clock),
      hand(mouseMotion, mainLoop, clock),
      platform_{clock,  mainLoop,    threads,   signals,     log,         windowServer, textInput,
                hid,    application, workspace, distributed, appleEvents, defaults,     preferences,
                bundle, loginItems,  system,    statusBar,   files,       panels},
      hidJournal_(folder_.hidJournal) {
  // A folder that cannot be made shows later as a file that cannot be written.
  std::string unused;
  folder_.makeFolders(unused);
  // A start of 0 keeps the clock's own start. setVirtualNow never moves time backwards, so a start
  // earlier than the current virtual time is ignored.
  if (clock.isVirtual() && options_.virtualStartNanos)
    clock.setVirtualNow(options_.virtualStartNanos);
  // Installed before loadMachine, so a mouse connected by freshMachine or by a load already gets
  // its properties from the system settings.
  hid.setNewMouseProperties([this] { return systemMouseProperties(); });
  // Loading comes before wire(), so restoring state fires none of the save listeners that wire
  // installs.
  loadMachine();
  wire();
  // Without the watcher, another process's write reaches the agent only at
  // its next read: the session goes on, and says so.
  if (options_.live && !defaults.startWatching())
    log.write(platform::LogLevel::error, "org.tollwick.session", "defaults",
              "cannot watch " + folder_.appDefaults + " for other processes' writes");
}

// Stops the hardware input thread, the hand driver and the defaults watcher, then joins the
// threads. All of this happens before the members themselves are destroyed.
Session::~Session() {
  hardware.stop();
  hand.stop();
  defaults.stopWatching();
  threads.joinAll();
}

void Session::settle() {
  // Managers first: a manager's callback may post an event to the taps; a
  // tap's callback hands nothing to a manager.
  hid.awaitManagers();
  windowServer.awaitListeners();
}

void Session::wire() {
  windowServer.received().setFrontmost([this] { return workspace.frontmostBundle(); });
  // Without a main screen, the size and cursor are left unset here. A 1440×900 screen, for
  // example, puts the cursor at (720, 450).
  if (auto screen = system.mainScreen()) {
    windowServer.devices().setScreenSize(screen->width, screen->height);
    windowServer.devices().warpCursor({screen->width / 2, screen->height / 2});
  }
  // The login reads the preference once; afterwards only the system's own
  // change moves the live setting.
  auto value = systemSettings.copyAppValue("com.apple.swipescrolldirection");
  const bool* on = value ? value->asBool() : nullptr;
  // A missing preference, or one that is not a bool, means natural scrolling is on.
  naturalScrolling_ = on ? *on : true;
  windowServer.devices().setNaturalScrolling([this] { return naturalScrolling_.load(); });
  // Every permission change schedules a save, whether the permission was granted or withdrawn.
  // Only accessibility also posts the distributed notice.
  permissions.addListener([this](Permission p, bool) {
    if (p == Permission::accessibility) distributed.post("com.apple.accessibility.api");
    keepChangesSoon();
  });
  // Changes the agent makes itself (a request for a permission, a login item,
  // an application brought to the front), outside any control request, are
  // kept too: at once for the HID system and requests, at the main loop's
  // next turn for the rest.
  workspace.setChangeListener([this] { keepChangesSoon(); });
  loginItems.setChangeListener([this] { keepChangesSoon(); });
  // The HID state lives outside the agent: every accepted write is handed to
  // the kernel at once, so a killed agent leaves behind exactly what it had
  // installed. A write the journal could not take, or a long journal, saves
  // the whole machine.
  hid.setChangeListener([this] { keepChanges(); });
  // A permission request saves at once rather than at the main loop's next turn.
  permissions.setRequestListener([this](Permission, bool) { keepChanges(); });
  // A read-only session journals nothing. A failed append raises unjournalled_, so changeCount
  // moves and keepChanges writes the whole machine. An append that makes the journal due folds it
  // in through saveMachine.
  hid.setPropertyListener([this](const HidDeviceStore::PropertyChange& change) {
    if (options_.readOnly) return;
    if (!hidJournal_.append(change)) {
      ++unjournalled_;
      keepChanges();
    } else if (hidJournal_.due()) {
      saveMachine();
    }
  });
  application.setOnActivate([this] { workspace.activate(std::string(SessionFolder::kAppDomain)); });
  // What System Settings (or the client playing it) writes into another
  // domain reaches that domain's observers on the main queue, as the system's
  // change notice does.
  systemSettings.setDomainWritten([this](const std::string& domain) {
    // The domain is captured by value because the callback's reference argument does not outlive
    // the call.
    mainLoop.async([this, domain] { preferences.domainChanged(domain); });
  });
}

// synchronize() runs first so that values other writers put into the system settings are seen. A
// missing or non-finite threshold becomes 0.5 s; otherwise it is clamped to the range 0.05 to 10
// s. For example, 0.3 gives HIDClickTime 300000000 and 20 gives 10000000000.
platform::Dict Session::systemMouseProperties() {
  systemSettings.synchronize();
  auto linear = systemSettings.copyAppValue("com.apple.mouse.linear");
  auto threshold = systemSettings.copyAppValue("com.apple.mouse.doubleClickThreshold");
  auto seconds = threshold ? threshold->number() : std::nullopt;
  double t = seconds && std::isfinite(*seconds) ? std::clamp(*seconds, 0.05, 10.0) : 0.5;
  return {{"HIDUseLinearScalingMouseAcceleration",
           platform::Value(linear && linear->asBool() && *linear->asBool() ? 1 : 0)},
          {"HIDClickTime", platform::Value(std::int64_t(std::llround(t * 1e9)))}};
}

// A fresh machine has one trackpad, one keyboard and one mouse, with Finder as the only running
// application and the frontmost one.
void Session::freshMachine() {
  hid.connect(HidDeviceStore::DeviceKind::trackpad);
  hid.connect(HidDeviceStore::DeviceKind::keyboard);
  hid.connect(HidDeviceStore::DeviceKind::mouse);
  workspace.restore({std::string(SessionWorkspace::kFinder)},
                    std::string(SessionWorkspace::kFinder));
}

// loading_ makes saveMachine return without writing, so the restores below cannot save a
// half-loaded machine.
void Session::loadMachine() {
  loading_ = true;
  PlistFile machine(folder_.machineState);
  // Leftover temporaries from interrupted writes are cleared before the read.
  machine.removeStaleTemporaries();
  auto state = machine.read().dict;
  // A missing, unreadable or empty file reads as an empty dictionary and leads to a fresh machine.
  if (state.empty()) {
    freshMachine();
  } else {
    // The saved HID state is loaded before the journal is replayed, because the journal holds the
    // writes made on top of that state.
    if (auto* h = platform::find(state, "hid"); h && h->asDict()) hid.loadState(*h->asDict());
    // Writes made after the machine file was written; a fresh machine starts
    // without them (its ids are not theirs).
    auto journal = HidJournal::readAll(folder_.hidJournal);
    for (const auto& change : journal.changes) hid.replay(change);
    // Reported once, at this load; the fold below leaves them out.
    if (journal.skipped)
      std::fprintf(stderr, "tollwick session: %s: skipped %zu bad records\n",
                   folder_.hidJournal.c_str(), journal.skipped);
    if (journal.damaged) {
      std::string lost = HidJournal::lossReport(folder_.hidJournal, journal);
      std::fprintf(stderr, "tollwick session: %s\n", lost.c_str());
      log.write(platform::LogLevel::error, "org.tollwick.session", "machine", lost);
    }
    if (!journal.problem.empty())
      std::fprintf(stderr, "tollwick session: %s\n", journal.problem.c_str());
    // The own part is the whole file without "hid". It is trimmed to its share before it is
    // applied.
    platform::Dict own = state;
    own.erase("hid");
    fitRunningApplications(own);
    applyOwnParts(own, false);
  }
  loading_ = false;
  // savedOwn_ is read back from the parts as they were actually applied, not taken from the file.
  // The save that follows writes it out together with the replayed journal.
  savedOwn_ = ownState();
  saveMachine();
}

// Flags that are missing or not bools count as false. Request counts are clamped to 0..1,000,000,
// so -5 becomes 0 and 2000000 becomes 1000000.
void Session::applyOwnParts(const platform::Dict& state, bool rollBack) {
  if (auto* p = platform::find(state, "permissions"); p && p->asDict()) {
    auto flag = [&](const char* key) {
      auto* v = platform::find(*p->asDict(), key);
      return v && v->asBool() && *v->asBool();
    };
    permissions.set(Permission::accessibility, flag("accessibility"));
    permissions.set(Permission::inputMonitoring, flag("inputMonitoring"));
    permissions.setTapRefused(flag("tapRefused"));
    auto count = [&](const char* key) {
      auto* v = platform::find(*p->asDict(), key);
      auto n = v && v->asInteger() ? *v->asInteger() : 0;
      return int(std::clamp<std::int64_t>(n, 0, 1'000'000));
    };
    permissions.accessibilityRequests = count("accessibilityRequests");
    permissions.inputMonitoringRequests = count("inputMonitoringRequests");
  }
  // An entry that is not a non-empty string becomes nullopt but keeps its place in the list.
  std::vector<std::optional<std::string>> running;
  if (auto* apps = platform::find(state, "running"); apps && apps->asArray())
    for (auto& app : *apps->asArray()) running.push_back(textOrNone(&app));
  auto frontmost = textOrNone(platform::find(state, "frontmost"));
  if (rollBack)
    workspace.rollBack(std::move(running), std::move(frontmost));
  else
    workspace.restore(std::move(running), std::move(frontmost));
  // A missing or empty layout leaves the current one. A name that selectLayout rejects is ignored.
  if (auto layout = textOrNone(platform::find(state, "layout"))) textInput.selectLayout(*layout);
  loadTimebase(platform::find(state, "timebase"));
  if (auto* login = platform::find(state, "loginItem"); login && login->asInteger()) {
    auto status = *login->asInteger();
    // Only integers from 0 up to notFound's value are applied; any other number leaves the status
    // unchanged.
    if (status >= 0 && status <= int(platform::LoginItemStatus::notFound))
      loginItems.setStatus(static_cast<platform::LoginItemStatus>(status));
  }
}

// While loading, or in a read-only session, nothing is written and the result is true.
bool Session::saveMachine(std::string* why) {
  if (loading_ || options_.readOnly) return true;
  std::lock_guard lock(saveMutex_);
  // Read first: a change made while saving leaves the machine to save again.
  const std::uint64_t changes = changeCount();
  platform::Dict own = ownState();
  // The size check comes first. A refused change is undone by re-applying savedOwn_, and its
  // reason is logged, stored and counted. The file and the journal are left untouched.
  if (std::string over = ownStateProblem(own); !over.empty()) {
    // The change that passed the share is refused alone: the machine goes
    // back to what was saved, so the next change saves as before.
    applyOwnParts(savedOwn_, true);
    log.write(platform::LogLevel::error, "org.tollwick.session", "machine", over);
    {
      std::lock_guard refusalLock(refusalMutex_);
      lastRefusal_ = over;
    }
    ++refusals_;
    if (why) *why = over;
    return false;
  }
  std::string reason;
  // The HID part is taken with appends held off, so none falls between it
  // and the emptied journal.
  bool saved = hidJournal_.compact([&] {
    platform::Dict state = own;
    state["hid"] = hid.saveState();
    return PlistFile(folder_.machineState)
        .update([&](platform::Dict& current) { current = std::move(state); }, {}, &reason)
        .has_value();
  });
  // savedOwn_ and savedChanges_ move only on success. After a failure, keepChanges still sees a
  // difference and tries again.
  if (saved) {
    savedOwn_ = std::move(own);
    savedChanges_ = changes;
    ++machineSaves_;
  } else if (why) {
    *why = reason.empty() ? "cannot empty " + folder_.hidJournal : reason;
  }
  return saved;
}

std::string Session::lastRefusal() const {
  std::lock_guard lock(refusalMutex_);
  return lastRefusal_;
}

bool Session::keepChanges(std::string* why) {
  // Equal counts mean the file and journal already hold everything. Before the first save,
  // savedChanges_ is ~0, so a save is always attempted.
  if (changeCount() == savedChanges_.load()) return true;
  return saveMachine(why);
}

void Session::keepChangesSoon() {
  // exchange() keeps at most one task pending. The flag is cleared before keepChanges runs, so a
  // change made during that save posts another task.
  if (options_.readOnly || savePosted_.exchange(true)) return;
  mainLoop.async([this] {
    savePosted_ = false;
    keepChanges();
  });
}

// Each term only grows. unjournalled_ is included so that a HID write the journal refused counts
// as an unsaved change.
std::uint64_t Session::changeCount() const {
  return permissions.changes() + hid.changes() + workspace.changes() + textInput.layoutChanges() +
         clock.timebaseChanges() + loginItems.changes() + unjournalled_.load();
}

// The timebase is saved as [numer, denom] and the login item as its integer status; loadTimebase
// and applyOwnParts read these shapes back.
platform::Dict Session::ownState() {
  platform::Dict state;
  state["permissions"] =
      platform::Dict{{"accessibility", permissions.accessibility()},
                     {"inputMonitoring", permissions.inputMonitoring()},
                     {"tapRefused", permissions.tapRefused()},
                     {"accessibilityRequests", permissions.accessibilityRequests.load()},
                     {"inputMonitoringRequests", permissions.inputMonitoringRequests.load()}};
  platform::Array running;
  for (auto& app : workspace.runningApplications()) running.push_back(optionalText(app));
  state["running"] = running;
  state["frontmost"] = optionalText(workspace.frontmost());
  state["layout"] = textInput.currentLayout();
  auto tb = clock.timebase();
  state["timebase"] = platform::Array{std::int64_t{tb.numer}, std::int64_t{tb.denom}};
  state["loginItem"] = static_cast<int>(loginItems.status());
  return state;
}

// Both the object count and the byte count must fit. The size of the running applications' names
// is measured only for the message.
std::string Session::ownStateProblem(const platform::Dict& own) {
  const PlistCost cost = plistCost(platform::Value(own));
  if (cost.objects <= kOwnMaxObjects && cost.bytes <= kOwnMaxBytes) return {};
  std::size_t names = 0;
  if (auto* apps = platform::find(own, "running"); apps && apps->asArray())
    names = plistCost(*apps).bytes;
  return "the machine file would pass its limit: the session's own part would take " +
         std::to_string(cost.bytes) + " bytes (the running applications' names " +
         std::to_string(names) + ") and " + std::to_string(cost.objects) + " values, past its " +
         std::to_string(kOwnMaxBytes) + " bytes and " + std::to_string(kOwnMaxObjects) +
         " values beside the HID devices; the change was undone, and an application with a "
         "shorter name still fits";
}

// Runs at load only. It walks the stored list oldest first and drops every entry except the
// frontmost while the total is still over the share. Once the total fits, the remaining entries
// are kept.
void Session::fitRunningApplications(platform::Dict& own) {
  if (ownStateProblem(own).empty()) return;
  auto* apps = platform::find(own, "running");
  if (!apps || !apps->asArray()) return;
  PlistCost cost = plistCost(platform::Value(own));
  const platform::Value* front = platform::find(own, "frontmost");
  platform::Array kept;
  std::size_t dropped = 0;
  // The oldest go first; the frontmost stays.
  for (const platform::Value& app : *apps->asArray()) {
    const bool over = cost.objects > kOwnMaxObjects || cost.bytes > kOwnMaxBytes;
    if (over && !(front && app == *front)) {
      const PlistCost one = plistCost(app);
      // std::min keeps the unsigned totals from wrapping below zero.
      cost.objects -= std::min(cost.objects, one.objects);
      cost.bytes -= std::min(cost.bytes, one.bytes);
      ++dropped;
      continue;
    }
    kept.push_back(app);
  }
  own["running"] = platform::Value(std::move(kept));
  std::string note = folder_.machineState + ": " + std::to_string(dropped) +
                     " running applications passed the session's share of the file and were "
                     "left out, the oldest first";
  std::fprintf(stderr, "tollwick session: %s\n", note.c_str());
  log.write(platform::LogLevel::error, "org.tollwick.session", "machine", note);
}

// Saves at once instead of waiting for the listener's deferred save.
void Session::bringToFront(const std::optional<std::string>& bundleId) {
  workspace.activate(bundleId);
  keepChanges();
}

void Session::setPermission(Permission permission, bool granted) {
  permissions.set(permission, granted);
  keepChanges();
}

void Session::sleep(std::uint64_t nanos) {
  workspace.postWillSleep();
  windowServer.sleep();
  clock.sleepFor(nanos);
  mainLoop.async([] {});  // a running loop re-reads its deadlines
}

void Session::wake() {
  windowServer.wake();
  workspace.postWake();
}

void Session::switchOut() {
  workspace.postLoginSessionResigned();
}
void Session::switchIn() {
  workspace.postLoginSessionActive();
}

void Session::lockScreen() {
  distributed.post(platform::kScreenIsLocked);
}
void Session::unlockScreen() {
  distributed.post(platform::kScreenIsUnlocked);
}

// There is no keepChanges here: natural scrolling is not part of ownState. It lasts through the
// preference, which wire reads at start.
void Session::setNaturalScrolling(bool on) {
  naturalScrolling_ = on;
  systemSettings.set("com.apple.swipescrolldirection", platform::Value(on));
  distributed.post("SwipeScrollDirectionDidChangeNotification");
}

// An unknown name returns false, with no notice posted and no save.
bool Session::selectLayout(const std::string& name) {
  if (!textInput.selectLayout(name)) return false;
  distributed.post(platform::kSelectedKeyboardInputSourceChanged);
  keepChanges();
  return true;
}

void Session::setTimebase(platform::Timebase timebase) {
  clock.setTimebase(timebase);
  keepChanges();
}

// Each part must be an integer from 1 to 0xFFFFFFFF, or it becomes 0. The pair is then applied
// only if usableTimebase accepts it; a missing value or a pair of the wrong length is ignored.
void Session::loadTimebase(const platform::Value* value) {
  const platform::Array* pair = value ? value->asArray() : nullptr;
  if (!pair || pair->size() != 2) return;
  auto part = [](const platform::Value& v) -> std::uint32_t {
    const std::int64_t* i = v.asInteger();
    return i && *i >= 1 && *i <= 0xFFFFFFFF ? std::uint32_t(*i) : 0;
  };
  auto numer = part((*pair)[0]), denom = part((*pair)[1]);
  if (SessionClock::usableTimebase({numer, denom})) clock.setTimebase({numer, denom});
}

// Runs on the main loop rather than on the caller's thread.
void Session::reopen() {
  mainLoop.async([this] { application.reopen(); });
}

bool Session::writeDefaultFromOutside(const std::string& key,
                                      const std::optional<platform::Value>& value,
                                      std::string* why) {
  return defaults.writeFromOutside(key, value, why);
}

}  // namespace tollwick::sim
