// The home folder, the main screen and the bundle's information, as the
// measurement and the menu read them. (The clocks are in runtime.h's tests.)
#include <sys/stat.h>
#include <unistd.h>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

TEST_F(ContractTest, TheHomeFolderIsAFolderOfThisUserAndTheScreenHasASize) {
  auto& p = platform();
  const std::string home = p.system.homeDirectory();
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(home.front(), '/');
  struct stat info {};
  ASSERT_EQ(::stat(home.c_str(), &info), 0) << home;
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_uid, ::getuid());

  EXPECT_FALSE(p.bundle.infoValue("org.tollwick.contract.absent").has_value());
  EXPECT_FALSE(p.system.operatingSystemVersion().empty());

  const auto screen = p.system.mainScreen();
  if (!screen) GTEST_SKIP() << "no window server: no screen";
  EXPECT_GT(screen->width, 0);
  EXPECT_GT(screen->height, 0);
  EXPECT_GE(screen->scale, 1);
}

}  // namespace
}  // namespace tollwick::contract
