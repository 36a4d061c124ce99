// Files a person (or another program) leaves where the session keeps its
// own: a lock planted as a FIFO or link, a settings folder that refuses
// writes, picture names that would replace a session file, and the folders
// the client makes under any umask.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "sim/files/unique_fd.h"
#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

namespace fs = std::filesystem;
using HostileFiles = SessionFolderFixture;

// Returns the permission, setuid, setgid and sticky bits; lstat reports a link's own mode rather
// than its target's, and a path lstat cannot read gives 0.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The immutable flag refuses every change in a folder, even root's.
bool setImmutable(const std::string& path, bool on) {
  // O_DIRECTORY makes the open fail unless the path is a folder, and the function then returns
  // false.
  const sim::UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return false;
  int flags = 0;
  // Reads the current flags and changes only the immutable bit, keeping the others; either ioctl
  // failing, for instance without the capability the flag needs, gives false.
  if (::ioctl(folder.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  return ::ioctl(folder.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

TEST_F(HostileFiles, APlantedLockIsMovedAsideAndAChangeNotKeptFails) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  const std::string preferences = home() + "/Library/Preferences";
  const std::string settingsLock = preferences + "/org.tollwick.Tollwick.plist.lock";
  const std::string machineLock = home() + "/.session/machine.plist.lock";
  const std::string victim = scratchFolder() + "/victim";
  testutil::writeBytes(victim, "mine\n");
  ASSERT_EQ(client({"menu"}).status, 0);
  ASSERT_EQ(client({"menu", "click", "Scroll Wheel"}).status, 0);  // the lock file exists now

  // A non-empty kept path must end as a regular lock with the planted file moved to its
  // ".corrupt-1" name; an empty one makes the preferences folder immutable so the change must
  // fail.
  struct Case {
    std::string name;
    std::function<void()> plant;
    std::vector<std::string> change;
    std::string kept;  // the kept-aside lock, or empty: the change fails
  };
  const Case cases[] = {
      {"a FIFO at the settings lock",
       [&] {
         // The existing lock is removed first because mkfifo fails on a path that exists.
         fs::remove(settingsLock);
         ::mkfifo(settingsLock.c_str(), 0600);
       },
       {"menu", "click", "Scroll Wheel"},
       settingsLock},
      {"a link at the settings lock",
       [&] {
         fs::remove(settingsLock);
         // If the agent wrote through this link, the victim's text would change, which the check
         // after the loop rules out.
         fs::create_symlink(victim, settingsLock);
       },
       {"menu", "click", "Scroll Wheel"},
       settingsLock},
      {"a FIFO at the machine lock",
       [&] {
         // The layout command writes the machine state, so this case reaches the machine lock
         // rather than the settings lock.
         fs::remove(machineLock);
         ::mkfifo(machineLock.c_str(), 0600);
       },
       {"layout", "Italian"},
       machineLock},
      {"a settings folder that takes no change", [] {}, {"menu", "click", "Scroll Wheel"}, ""},
      {"the same, pressed", [] {}, {"menu", "press", "Scroll Wheel"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read again in each case, so every case is compared with the state just before it.
    const std::string before = client({"defaults", "read", "Scroll"}).out;
    c.plant();
    // Only the failing cases need the flag; where it cannot be set, the case is reported as
    // skipped instead of failing.
    if (c.kept.empty() && !setImmutable(preferences, true)) {
      std::cout << "[ SKIPPED  ] " << c.name << ": no immutable flag here\n";
      continue;
    }
    auto r = client(c.change);
    const std::string after = client({"defaults", "read", "Scroll"}).out;
    // The flag is cleared before any check, so later cases and the agent's quit can write the
    // folder again.
    if (c.kept.empty()) setImmutable(preferences, false);
    if (c.kept.empty()) {
      // A change that could not be kept ends with status 1, unlike the refusals with status 2.
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("the change could not be kept"), std::string::npos) << r.err;
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::lstat(c.kept.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // lstat is used so the moved-aside link is not followed: the FIFO or link keeps its own kind.
    ASSERT_EQ(::lstat((c.kept + ".corrupt-1").c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
    // Removing it frees the ".corrupt-1" name for the next case that plants at the same lock.
    fs::remove(c.kept + ".corrupt-1");
    // Only the menu clicks toggle the Scroll setting; the layout case leaves it unchanged.
    if (c.change[0] == "menu") {
      EXPECT_NE(after, before);
    }
  }
  // The layout change made during the machine-lock case took effect.
  EXPECT_NE(client({"layout", "--list"}).out.find("* Italian"), std::string::npos);
  EXPECT_EQ(testutil::readBytes(victim), "mine\n");
  EXPECT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0);
}

TEST_F(HostileFiles, APictureNeverTakesASessionFileAndSaysWhyItFailed) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  ::mkfifo((home() + "/fifo.png").c_str(), 0600);
  struct Case {
    std::string name;
    int status;
    std::string says;
  };
  // An empty says matches any stderr, since find("") returns 0. 252 p plus ".png" is 256 bytes and
  // fails; 251 p plus ".png" is 255 bytes, the longest accepted name.
  const Case cases[] = {
      {"system.log", 2, "system.log' is a file of the session's own"},
      {".session", 2, "/.session' is a file of the session's own"},
      {"Library", 2, "/Library' is a file of the session's own"},
      {"fifo.png", 1, "fifo.png: it is not a regular file"},
      {std::string(252, 'p') + ".png", 1, "the name is longer than 255 bytes"},
      {std::string(251, 'p') + ".png", 0, ""},
  };
  // Later, only this prefix is compared: the log may grow, but its old content must not be
  // overwritten.
  const std::string log = systemLog();
  for (const Case& c : cases) {
    // The trace is cut to 20 characters so the 255-byte names stay readable.
    SCOPED_TRACE(c.name.substr(0, 20));
    // The client runs in home, so each name resolves against the session's own folder.
    auto r = clientIn(home(), {"menu", "--png", c.name});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::is_regular_file(home() + "/" + std::string(251, 'p') + ".png"));
  EXPECT_EQ(systemLog().substr(0, log.size()), log);
  EXPECT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0);
}

// A picture named from the client's working directory lands there, as any
// command-line tool writes; one named by an absolute path lands at it.
TEST_F(HostileFiles, APictureGoesWhereTheClientNamesIt) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  const std::string here = scratchFolder() + "/pictures";
  ASSERT_TRUE(fs::create_directory(here));
  // owner_all replaces the folder's permissions with 0700.
  fs::permissions(here, fs::perms::owner_all);
  auto relative = clientIn(here, {"menu", "--png", "menu.png"});
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_TRUE(fs::is_regular_file(here + "/menu.png"));
  // The relative name resolved against the client's working directory, not the session's home.
  EXPECT_FALSE(fs::exists(home() + "/menu.png"));
  auto absolute = client({"status-item", "--png", here + "/item.png"});
  EXPECT_EQ(absolute.status, 0) << absolute.err;
  EXPECT_TRUE(fs::is_regular_file(here + "/item.png"));
  // A relative name that leads into the session's own files is still refused.
  fs::create_directory_symlink(home(), here + "/session");
  const std::string log = systemLog();
  // The name reaches system.log through the link and is still refused with status 2, leaving the
  // log untouched.
  auto own = clientIn(here, {"menu", "--png", "session/system.log"});
  EXPECT_EQ(own.status, 2);
  EXPECT_NE(own.err.find("a file of the session's own"), std::string::npos) << own.err;
  EXPECT_EQ(systemLog().substr(0, log.size()), log);
  EXPECT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0);
}

// Without TOLLWICK_HOME the session lives under ~/.local/share: every folder
// the client makes there is private, even under a umask that opens them all.
TEST_F(HostileFiles, FoldersTheClientMakesArePrivateWhateverTheUmask) {
  // Both extreme masks: 0 would leave new folders fully open and 0777 would leave them with no
  // permission bits, yet every folder must end 0700.
  for (mode_t mask : {mode_t(0), mode_t(0777)}) {
    SCOPED_TRACE(mask);
    // std::to_string gives the mask in decimal, so 0777 names the folder "user-511"; each mask
    // gets a folder of its own.
    const std::string user = scratchFolder() + "/user-" + std::to_string(mask);
    fs::create_directories(user);
    ::chmod(user.c_str(), 0700);
    // The child inherits the test process's umask; the old mask is restored as soon as the client
    // has run.
    mode_t old = ::umask(mask);
    // TOLLWICK_HOME and XDG_DATA_HOME are set to empty, so the session falls under HOME's
    // .local/share.
    auto r = Process::run(TOLLWICK_SESSION_BIN, {"grant", "accessibility"},
                          {{"HOME", user}, {"TOLLWICK_HOME", ""}, {"XDG_DATA_HOME", ""}},
                          scratchFolder() + "/client", kClientDeadline);
    ::umask(old);
    ASSERT_EQ(r.status, 0) << r.err;
    // Every level is checked, including the folders above the session folder.
    for (const char* folder :
         {"/.local", "/.local/share", "/.local/share/tollwick", "/.local/share/tollwick/session",
          "/.local/share/tollwick/session/.session"})
      EXPECT_EQ(modeOf(user + folder), 0700u) << folder;
  }
}

}  // namespace
}  // namespace tollwick::e2e
