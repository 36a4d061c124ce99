// The session folder is checked before anything is made or changed in it,
// and a mode the user gave a folder is kept.
#include "sim/files/session_folder_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SessionFolderCheck, AFolderModeTheUserChoseIsKept) {
  testutil::TempFolder scratch;
  std::string home = scratch.file("home");
  ASSERT_FALSE(prepareSessionFolder(home));
  EXPECT_EQ(modeOf(home), 0700u);
  EXPECT_EQ(modeOf(home + "/Downloads"), 0700u);
  ::chmod((home + "/Downloads").c_str(), 0500);
  std::string again = scratch.file("home");
  ASSERT_FALSE(prepareSessionFolder(again));
  EXPECT_EQ(modeOf(home + "/Downloads"), 0500u);
  ::chmod((home + "/Downloads").c_str(), 0700);
}

// Another user's link, or the user's own link in a folder others can change,
// is refused before anything is made or changed behind it.
TEST(SessionFolderCheck, ALinkOthersCouldSwapIsRefusedAndNothingIsMade) {
  testutil::TempFolder scratch;
  const std::string target = scratch.file("target");
  fs::create_directories(target + "/Library");
  ::chmod(target.c_str(), 0755);
  ::chmod((target + "/Library").c_str(), 0755);
  const std::string open = scratch.file("open");
  fs::create_directories(open);
  ::chmod(open.c_str(), 0777);  // anyone may rename what is in it, no sticky bit
  std::string home = open + "/home";
  fs::create_symlink(target, home);
  auto problem = prepareSessionFolder(home);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("symbolic link in a folder others can change"), std::string::npos)
      << *problem;
  EXPECT_FALSE(fs::exists(target + "/Downloads"));
  EXPECT_EQ(modeOf(target), 0755u);
  EXPECT_EQ(modeOf(target + "/Library"), 0755u);

  if (::geteuid() == 0) {
    std::string other = scratch.file("other");
    fs::create_symlink(target, other);
    ASSERT_EQ(::lchown(other.c_str(), 65534, 65534), 0);
    auto refused = prepareSessionFolder(other);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("symbolic link of another user"), std::string::npos) << *refused;
    EXPECT_FALSE(fs::exists(target + "/Downloads"));
  }

  // The user's own link in a private folder is followed once: home becomes
  // the real folder, so a later change of the link changes nothing.
  ::chmod(target.c_str(), 0700);
  ::chmod((target + "/Library").c_str(), 0700);
  std::string mine = scratch.file("mine");
  fs::create_symlink(target, mine);
  ASSERT_FALSE(prepareSessionFolder(mine));
  EXPECT_EQ(mine, fs::canonical(target).string());
  EXPECT_TRUE(fs::is_directory(target + "/Downloads"));
}

}  // namespace
}  // namespace tollwick::sim

namespace tollwick::sim {
namespace {

// The user's own link, in a private folder, into a folder others can write:
// the link is fine, the folder on the way is not (another user could swap
// the session folder behind it for another of this user's).
TEST(SessionFolderCheck, AFolderOnTheWayThatOthersCanWriteIsRefused) {
  testutil::TempFolder scratch;
  const std::string shared = scratch.file("shared");
  fs::create_directories(shared + "/session");
  ::chmod(shared.c_str(), 0777);
  ::chmod((shared + "/session").c_str(), 0700);
  std::string home = scratch.file("mine");
  fs::create_symlink(shared + "/session", home);
  auto problem = prepareSessionFolder(home);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find(shared + " can be written by others"), std::string::npos) << *problem;
  EXPECT_FALSE(fs::exists(shared + "/session/Library"));

  // Sticky, as /tmp is: others cannot rename what is ours in it.
  ::chmod(shared.c_str(), 01777);
  home = scratch.file("mine");
  EXPECT_FALSE(prepareSessionFolder(home));
}

}  // namespace
}  // namespace tollwick::sim
