// The live agent's permission request, its status menu driven by the
// client, pictures of it, Quit from the menu, and a launch as login item.
#include <fstream>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

// countMessage compares whole messages, so this text must match the agent's quit message exactly.
constexpr const char* kQuit = "quit: macOS' own pointer settings back=true";

class MenuEndToEnd : public SessionFolderFixture {
 protected:
  // Gives -1 when the client's output is not JSON (a discarded parse), so a broken prompt shows as
  // a mismatch.
  int accessibilityRequests() {
    auto j = clientJson({"prompt", "--json"});
    return j.is_discarded() ? -1 : j["accessibility"]["requests"].get<int>();
  }
  // Lists the menu before choosing from it, as the tests here always do. The agent must then exit
  // 0 and log kQuit exactly once.
  void quitFromMenu(Process& agent) {
    auto menu = client({"menu"});
    ASSERT_EQ(menu.status, 0) << menu.err;
    auto quit = client({"menu", "choose", "Quit Tollwick"});
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(agent.wait(kDeadline), 0) << agent.err();
    EXPECT_EQ(countMessage(agent.err(), kQuit), 1) << agent.err();
  }
};

// The first launch asks for Accessibility once and records AskedAccessibility. The second launch,
// on the same folder, must not ask again and offers the privacy pane through the menu instead.
TEST_F(MenuEndToEnd, AsksOnceThenOffersThePrivacyPaneAndQuitsFromTheMenu) {
  auto first = startAgent();
  ASSERT_TRUE(waitUntilReady(*first));
  EXPECT_EQ(accessibilityRequests(), 1);
  auto asked = client({"defaults", "read", "AskedAccessibility"});
  EXPECT_NE(asked.out.find("true"), std::string::npos) << asked.out;
  auto menu = client({"menu"});
  EXPECT_NE(menu.out.find("Allow Accessibility Access\u2026"), std::string::npos) << menu.out;
  EXPECT_NE(menu.out.find("Quit Tollwick  key q"), std::string::npos) << menu.out;
  auto png = clientIn(home(), {"menu", "--png", "menu.png"});
  ASSERT_EQ(png.status, 0) << png.err;
  std::ifstream picture(home() + "/menu.png", std::ios::binary);
  // Zero-filled, so a short read leaves three NULs that cannot equal "PNG". Bytes 1 to 3 of a PNG
  // file spell "PNG".
  char magic[4] = {};
  picture.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  quitFromMenu(*first);

  auto second = startAgent();
  ASSERT_TRUE(eventually(
      [&] {
        return countMessage(second->err(), "permissions: tap=false inputMonitoring=false") > 0;
      },
      kDeadline));
  // The count is kept in the folder across launches; still 1 means the second agent did not ask.
  EXPECT_EQ(accessibilityRequests(), 1);  // none this time
  ASSERT_EQ(client({"menu"}).status, 0);
  auto choose = client({"menu", "choose", "Allow Accessibility Access\u2026"});
  EXPECT_EQ(choose.status, 0) << choose.err;
  auto prompt = clientJson({"prompt", "--json"});
  EXPECT_EQ(prompt["systemSettingsSection"], "com.apple.preference.security?Privacy_Accessibility");
  EXPECT_EQ(prompt["accessibility"]["requests"], 1);
  quitFromMenu(*second);
  // After Quit, equal positions mean the first "UserPointerAccelCurvesKey (" entry is the "(none)"
  // form.
  auto hid = client({"hid"});
  EXPECT_EQ(hid.out.find("UserPointerAccelCurvesKey ("),
            hid.out.find("UserPointerAccelCurvesKey (none)"))
      << hid.out;
}

// "Hide from Menu Bar" survives a quit. A launch with --login-item keeps the item hidden, and a
// plain launch shows it again.
TEST_F(MenuEndToEnd, ALoginItemLaunchKeepsAHiddenItemHidden) {
  auto first = startAgent();
  ASSERT_TRUE(waitUntilReady(*first));
  ASSERT_EQ(client({"menu"}).status, 0);
  ASSERT_EQ(client({"menu", "choose", "Hide from Menu Bar"}).status, 0);
  ASSERT_EQ(client({"quit"}).status, 0);
  ASSERT_EQ(first->wait(kDeadline), 0);

  auto atLogin = startAgent({"--login-item"});
  ASSERT_TRUE(eventually(
      [&] {
        return countMessage(atLogin->err(), "permissions: tap=false inputMonitoring=false") > 0;
      },
      kDeadline));
  auto state = client({"state"});
  EXPECT_NE(state.out.find("status item: hidden"), std::string::npos) << state.out;
  auto menu = client({"menu"});
  // With the item hidden, the `menu` command must fail.
  EXPECT_NE(menu.status, 0);
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(atLogin->wait(kDeadline), 0);

  // Started by the user, it shows the item again.
  auto byUser = startAgent();
  ASSERT_TRUE(eventually(
      [&] {
        return countMessage(byUser->err(), "permissions: tap=false inputMonitoring=false") > 0;
      },
      kDeadline));
  state = client({"state"});
  EXPECT_NE(state.out.find("status item: visible"), std::string::npos) << state.out;
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(byUser->wait(kDeadline), 0);
}

// An unknown argument makes the agent exit with status 2 within kDeadline.
TEST_F(MenuEndToEnd, AWrongArgumentIsRefused) {
  auto agent = startAgent({"--nonsense"});
  EXPECT_EQ(agent->wait(kDeadline), 2);
}

}  // namespace
}  // namespace tollwick::e2e
