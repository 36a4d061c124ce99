// Folders on the way to where files are written: each one others could
// change diverts the write, so each is checked, not only the last.
#include "platform/posix/checked_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/helpers/deadline.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::platform::posix {
namespace {

namespace fs = std::filesystem;

// Returns the permission bits of path itself, including setuid, setgid and sticky, using lstat so
// a link is not followed. It returns 0 when the entry cannot be read.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Hands the entry itself, not a link's target, to user and group 65534. This needs root, and a
// failure ends the current test.
void giveAway(const std::string& path) {
  ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
}

// Each case plants a tree in a fresh scratch folder, then opens the returned path without creating
// anything. A group-writable folder counts as written by others. A sticky open folder is passed
// only when the next entry is this user's. Links are followed and their targets are checked, and a
// file on the way is refused.
TEST(CheckedFolder, EveryFolderOnTheWayIsChecked) {
  struct Case {
    std::string name;
    // Plants under scratch, returns the folder to open.
    std::function<std::string(const std::string& scratch)> plant;
    std::string says;  // empty: opened
    bool needsRoot = false;
  };
  const Case cases[] = {
      {"a private folder",
       [](auto& s) {
         fs::create_directories(s + "/a/b");
         return s + "/a/b";
       },
       ""},
      {"a folder on the way others can write",
       [](auto& s) {
         fs::create_directories(s + "/open/b");
         ::chmod((s + "/open").c_str(), 0777);
         return s + "/open/b";
       },
       "/open can be written by others"},
      {"one only the group can write",
       [](auto& s) {
         fs::create_directories(s + "/group/b");
         ::chmod((s + "/group").c_str(), 0770);
         return s + "/group/b";
       },
       "/group can be written by others"},
      {"a sticky one with ours inside",
       [](auto& s) {
         fs::create_directories(s + "/sticky/b");
         ::chmod((s + "/sticky").c_str(), 01777);
         return s + "/sticky/b";
       },
       ""},
      {"a sticky one with another user's inside",
       [](auto& s) {
         fs::create_directories(s + "/sticky/b/c");
         ::chmod((s + "/sticky").c_str(), 01777);
         ::chmod((s + "/sticky/b").c_str(), 0755);
         giveAway(s + "/sticky/b");
         return s + "/sticky/b/c";
       },
       "/sticky/b belongs to another user", true},
      {"the folder itself open to others",
       [](auto& s) {
         fs::create_directories(s + "/last");
         ::chmod((s + "/last").c_str(), 0777);
         return s + "/last";
       },
       "/last can be written by others"},
      {"the folder itself another user's",
       [](auto& s) {
         fs::create_directories(s + "/theirs");
         giveAway(s + "/theirs");
         return s + "/theirs";
       },
       "/theirs belongs to another user", true},
      {"our link in a private folder",
       [](auto& s) {
         fs::create_directories(s + "/real/b");
         fs::create_symlink(s + "/real", s + "/link");
         return s + "/link/b";
       },
       ""},
      {"our link into a folder others can write",
       [](auto& s) {
         fs::create_directories(s + "/shared/session");
         ::chmod((s + "/shared").c_str(), 0777);
         fs::create_symlink(s + "/shared", s + "/link");
         return s + "/link/session";
       },
       "/shared can be written by others"},
      {"another user's link in a sticky folder",
       [](auto& s) {
         fs::create_directories(s + "/sticky");
         fs::create_directories(s + "/real");
         ::chmod((s + "/sticky").c_str(), 01777);
         fs::create_symlink(s + "/real", s + "/sticky/link");
         giveAway(s + "/sticky/link");
         return s + "/sticky/link";
       },
       "/sticky/link is a symbolic link of another user", true},
      {"a file on the way",
       [](auto& s) {
         testutil::writeBytes(s + "/file", "x");
         return s + "/file/b";
       },
       "/file is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases that give entries away need root and are skipped when not running as root.
    if (c.needsRoot && ::geteuid() != 0) continue;
    testutil::TempFolder scratch;
    const std::string path = c.plant(scratch.path().string());
    std::string why;
    UniqueFd fd = openCheckedFolder(path, MakeMissing::no, why);
    if (c.says.empty()) {
      EXPECT_TRUE(fd) << why;
    } else {
      EXPECT_FALSE(fd);
      // The reason must name the offending entry by its full path under scratch.
      EXPECT_NE(why.find(scratch.path().string() + c.says), std::string::npos) << why;
    }
  }
}

// Under umask 0 and 0777 alike, every folder made must be 0700, both at the top and under an
// existing folder, and the existing folder's own 0750 must stay untouched.
TEST(CheckedFolder, FoldersItMakesArePrivateWhateverTheUmask) {
  testutil::TempFolder scratch;
  fs::create_directories(scratch.file("kept"));
  ::chmod(scratch.file("kept").c_str(), 0750);
  for (mode_t mask : {mode_t(0), mode_t(0777)}) {
    SCOPED_TRACE(mask);
    const std::string top = scratch.file(mask ? "masked" : "open");
    // The umask is restored before any assertion can end the test, so a failure does not leave
    // 0777 in force.
    mode_t old = ::umask(mask);
    std::string why;
    UniqueFd made = openCheckedFolder(top + "/b/c", MakeMissing::yes, why);
    UniqueFd within = openCheckedFolder(scratch.file("kept/new"), MakeMissing::yes, why);
    ::umask(old);
    ASSERT_TRUE(made) << why;
    ASSERT_TRUE(within) << why;
    for (const std::string& folder : {top, top + "/b", top + "/b/c", scratch.file("kept/new")})
      EXPECT_EQ(modeOf(folder), 0700u) << folder;
    EXPECT_EQ(modeOf(scratch.file("kept")), 0750u);
  }
}

}  // namespace
}  // namespace tollwick::platform::posix

namespace tollwick::platform::posix {
namespace {

// In a sticky folder open to others only this user's next folder is taken,
// not even root's: run as another user, whose walk passes the test's folder
// (root's) inside the system's sticky temporary folder.
TEST(CheckedFolder, InAStickyFolderOnlyThisUsersNextFolderIsTaken) {
  if (::geteuid() != 0) GTEST_SKIP() << "no second user: switching users needs root here";
  testutil::TempFolder scratch;
  struct stat st {};
  ASSERT_EQ(::stat(scratch.path().parent_path().c_str(), &st), 0);
  // The check depends on scratch's parent being sticky; without that there is nothing to test.
  if (!(st.st_mode & S_ISVTX)) GTEST_SKIP() << "the temporary folder is not sticky here";
  ::chmod(scratch.path().c_str(), 0755);
  const std::string mine = scratch.file("mine");
  fs::create_directories(mine);
  // mine belongs to the user the run switches to, so only the folder above it can be refused.
  ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
  // The run switches to user 65534, returning 3 if the switch fails and 1 for a wrong answer. The
  // outcome must read exited 0, meaning scratch was refused as another user's even though root
  // owns it.
  std::string outcome = testutil::runWithDeadline([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
    std::string why;
    UniqueFd fd = openCheckedFolder(mine, MakeMissing::no, why);
    return !fd && why == scratch.path().string() + " belongs to another user" ? 0 : 1;
  });
  EXPECT_EQ(outcome, "exited 0");
}

}  // namespace
}  // namespace tollwick::platform::posix
