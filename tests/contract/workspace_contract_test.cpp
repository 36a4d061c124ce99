// The frontmost application and the notice of its change.
#include <optional>
#include <string>
#include <vector>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

TEST_F(ContractTest, AnApplicationBroughtToTheFrontIsAnnouncedOnTheMainThread) {
  auto& workspace = platform().workspace;
  auto before = workspace.frontmostApplication();
  ASSERT_NE(before, nullptr) << "a logged-in session always has a frontmost application";
  // The target always differs from the application in front: Safari when Finder is frontmost,
  // Finder otherwise, so bringing it forward is a real change that has to be announced.
  const std::string target =
      before->bundleIdentifier() == "com.apple.finder" ? "com.apple.Safari" : "com.apple.finder";

  std::vector<std::optional<std::string>> announced;
  // Starts true and is only ANDed inside the observer, so a single call off the main thread leaves
  // it false for the rest of the test.
  bool onMain = true;
  workspace.notificationCenter().addObserver(
      platform::kWorkspaceDidActivateApplication, [&](const platform::Notification& notice) {
        onMain = onMain && platform().mainQueue.isMainThread();
        EXPECT_EQ(notice.name, platform::kWorkspaceDidActivateApplication);
        // Yields null when the application key is missing, so the ASSERT_NE below fails the test
        // instead of dereferencing end().
        const auto* entry = [&]() -> const platform::UserInfoEntry* {
          auto it = notice.userInfo.find(platform::kWorkspaceApplicationKey);
          return it == notice.userInfo.end() ? nullptr : &it->second;
        }();
        ASSERT_NE(entry, nullptr);
        // get_if gives null when the entry holds another alternative; the next check catches both
        // that and an empty shared_ptr.
        auto* app = std::get_if<std::shared_ptr<platform::RunningApplication>>(entry);
        ASSERT_TRUE(app && *app);
        announced.push_back((*app)->bundleIdentifier());
      });

  CONTRACT_PLAY(backend().bringToFront(target));
  ASSERT_TRUE(runMainUntil([&] { return !announced.empty(); }));
  // Only the latest notice is compared, so earlier activations recorded before the target's do not
  // fail the test.
  EXPECT_EQ(announced.back(), std::optional<std::string>(target));
  EXPECT_TRUE(onMain);
  auto now = workspace.frontmostApplication();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->bundleIdentifier(), std::optional<std::string>(target));
}

}  // namespace
}  // namespace tollwick::contract
