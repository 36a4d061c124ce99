// The status menu: its content for each permission case, the rows' states,
// the toggle actions, the login row, hide and quit.
#include "menubar/menu_bar_item.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using sim::Permission;
using Outcome = sim::SessionStatusItem::Outcome;

// The status menu's fixture: it rebuilds the session with a bundle under Applications; its helpers
// open the menu, find top-level items by title, and count curve writes and permission requests.
class MenuTest : public testing::AgentFixture {
 protected:
  // Runs before every test body, so each MenuTest starts from this bundle path and records the
  // exit status through onExit.
  MenuTest() {
    // Tollwick running from its bundle, so that the login row is enabled.
    sim::SessionOptions options;
    options.home = home.path().string();
    options.bundlePath = home.file("Applications/Tollwick.app");
    options.onExit = [this](int status) { exitStatus = status; };
    // The old session is released first, so only one session exists on the home at a time.
    session.reset();
    session = std::make_unique<sim::Session>(options);
  }

  sim::SessionStatusItem& item() { return *session->statusBar.item(); }
  void openMenu() { item().performClick(); }
  // Searches top-level items only, so submenu entries are never found; a missing title gives null.
  const platform::MenuItem* entry(const std::string& title) {
    for (auto& e : item().menu()->items())
      if (e->title == title) return e.get();
    return nullptr;
  }
  // Expects the item to exist and to carry a SwitchRow view; the dereference has no check.
  SwitchRow& row(const std::string& title) {
    return *std::dynamic_pointer_cast<SwitchRow>(entry(title)->view);
  }
  // Separators become "---" so a whole menu compares as one list of strings.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (auto& e : item().menu()->items()) out.push_back(e->isSeparator ? "---" : e->title);
    return out;
  }
  // Writes of the pointer curves to the mouse since the log was cleared.
  int curveWrites() {
    // rfind from position 0 is a prefix test, so each message starting with the curve key counts
    // as one write.
    int n = 0;
    for (auto& m : messages())
      n += m.rfind("set USB Optical Mouse UserPointerAccelCurvesKey", 0) == 0;
    return n;
  }
  // Loads the session's atomic request counters; any permission other than accessibility reads the
  // Input Monitoring count.
  int requests(Permission p) {
    return p == Permission::accessibility ? session->permissions.accessibilityRequests.load()
                                          : session->permissions.inputMonitoringRequests.load();
  }
};

// One permission pair and the full title list the menu must show for it.
struct ContentCase {
  bool accessibility, inputMonitoring;
  std::vector<std::string> titles;
};

class MenuContent : public MenuTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(MenuContent, ThePermissionItemStandsBetweenButtonsAndOpenAtLogin) {
  session->setPermission(Permission::accessibility, GetParam().accessibility);
  session->setPermission(Permission::inputMonitoring, GetParam().inputMonitoring);
  launch();
  openMenu();
  EXPECT_EQ(titles(), GetParam().titles);
  // Automatic enabling is off, so each item's enabled state is set by the code and not by the
  // menu.
  EXPECT_FALSE(item().menu()->autoenablesItems());
  EXPECT_EQ(item().layoutProblems(), 0);
}

// Titles every menu begins with, in order, whatever the permissions: the four switches, a
// separator, then the wheel's three items.
const std::vector<std::string> kHead{"Motion",
                                     "Precision",
                                     "Scroll Wheel",
                                     "Buttons",
                                     "---",
                                     "Scroll Amount",
                                     "Zoom with Control and Wheel",
                                     "Autoscroll with the Wheel Button"};
const std::vector<std::string> kTail{"---", "Open at Login", "---", "Hide from Menu Bar",
                                     "Quit Tollwick"};
// Middle goes between head and tail; for example {"Leave Finder Alone"} gives 8 + 1 + 5 = 14
// titles.
std::vector<std::string> menuWith(std::vector<std::string> middle) {
  std::vector<std::string> all = kHead;
  all.insert(all.end(), middle.begin(), middle.end());
  all.insert(all.end(), kTail.begin(), kTail.end());
  return all;
}

// With both permissions the middle is the leave-alone item for the frontmost app, with no
// separator before it; otherwise a separator and the missing permission's request, Accessibility
// when both are missing.
INSTANTIATE_TEST_SUITE_P(
    Permissions, MenuContent,
    // The system's request is in front while a permission is missing: Tollwick
    // offers no "Leave ... Alone" for itself.
    ::testing::Values(ContentCase{false, false,
                                  menuWith({"---", "Allow Accessibility Access\u2026"})},
                      ContentCase{true, false, menuWith({"---", "Allow Input Monitoring\u2026"})},
                      ContentCase{true, true, menuWith({"Leave Finder Alone"})}));

TEST_F(MenuTest, ItemsCarryTheirTooltipsAndKeyEquivalents) {
  launch();
  openMenu();
  EXPECT_EQ(entry("Motion")->toolTip, "Pointer like Windows. Off: macOS' own pointer.");
  EXPECT_EQ(entry("Precision")->toolTip,
            "Windows' Enhance pointer precision. Off: constant pointer speed. Tracking speed "
            "stays in System Settings.");
  EXPECT_EQ(entry("Scroll Wheel")->toolTip,
            "Mouse wheel like Windows: 3 lines a notch, Windows direction. Trackpad untouched.");
  EXPECT_EQ(entry("Buttons")->toolTip, "Back/forward mouse buttons.");
  EXPECT_EQ(item().length(), -2.0);  // square
  EXPECT_EQ(item().toolTip(), "Tollwick");
  EXPECT_EQ(entry("Open at Login")->toolTip, "");
  EXPECT_EQ(entry("Hide from Menu Bar")->toolTip,
            "Tollwick keeps working. Open Tollwick again to show it.");
  EXPECT_EQ(entry("Quit Tollwick")->keyEquivalent, "q");
  EXPECT_EQ(entry("Hide from Menu Bar")->keyEquivalent, "");
  EXPECT_EQ(entry("Allow Accessibility Access\u2026")->keyEquivalent, "");
  // The row exposes itself to accessibility as a checkbox labelled with its title.
  EXPECT_EQ(row("Scroll Wheel").accessibilityRole(), platform::AccessibilityRole::checkBox);
  EXPECT_EQ(row("Scroll Wheel").accessibilityLabel(), "Scroll Wheel");
}

TEST_F(MenuTest, MotionOffDisablesPrecisionAndTheIconAndOpeningPicksUpOutsideChanges) {
  launch();
  // Written from outside, unobserved: the menu's opening shows it.
  session->writeDefaultFromOutside("Enabled", platform::Value(false));
  // The outside write is not observed, so only the menu's opening reads Enabled again.
  openMenu();
  EXPECT_EQ(row("Motion").accessibilityValue(), false);
  // With Motion off the Precision row is disabled, and its label takes the disabled text colour.
  EXPECT_FALSE(row("Precision").isAccessibilityEnabled());
  EXPECT_EQ(row("Precision").label->textColor(),
            platform::Color::byRole(platform::ColorRole::disabledControlText));
  // The outline symbol and the "off" description mark the off state; a template image is tinted by
  // the menu bar.
  EXPECT_EQ(item().image()->symbolName, "computermouse");
  EXPECT_EQ(item().image()->accessibilityDescription, "Tollwick off");
  EXPECT_TRUE(item().image()->isTemplate);
  EXPECT_TRUE(item().appearsDisabled());

  // A disabled row ignores a click and its press reports that it did nothing.
  ASSERT_EQ(item().clickRow("Precision", false), Outcome::done);
  bool pressed = true;
  // pressRow reports through pressed whether the press acted; here it reports false, and
  // NoAcceleration stays false.
  ASSERT_EQ(item().pressRow("Precision", pressed), Outcome::done);
  EXPECT_FALSE(pressed);
  EXPECT_FALSE(session->defaults.boolForKey("NoAcceleration"));
  // Precision's row shows the inverse of NoAcceleration, so it reads on while the key is false.
  EXPECT_EQ(row("Precision").accessibilityValue(), true);
}

// Motion back on in the open menu: the icon and the Precision row come back.
TEST_F(MenuTest, MotionOnAgainRestoresTheIconAndThePrecisionRow) {
  launch();
  openMenu();
  // Turning Motion off in the open menu greys the icon and the Precision label at once.
  ASSERT_EQ(item().clickRow("Motion", false), Outcome::done);
  ASSERT_TRUE(item().appearsDisabled());
  ASSERT_EQ(row("Precision").label->textColor(),
            platform::Color::byRole(platform::ColorRole::disabledControlText));
  ASSERT_EQ(item().clickRow("Motion", false), Outcome::done);
  EXPECT_FALSE(item().appearsDisabled());
  // The filled symbol and "on" description come back as soon as Motion is on again.
  EXPECT_EQ(item().image()->symbolName, "computermouse.fill");
  EXPECT_EQ(item().image()->accessibilityDescription, "Tollwick on");
  EXPECT_TRUE(row("Precision").isAccessibilityEnabled());
  EXPECT_EQ(row("Precision").label->textColor(),
            platform::Color::byRole(platform::ColorRole::label));
}

// The disabled row that names a mouse whose settings did not read back.
constexpr const char* kNotApplied = "Pointer settings not applied to Stubborn Mouse";

// A mouse that takes its pointer settings and keeps none: after its second
// installation in a row a disabled row under the switch rows names it, and the
// status item's tooltip says the same; once the writes read back, both go.
TEST_F(MenuTest, AMouseThatKeepsNoSettingsIsNamedUnderTheSwitchesUntilTheyReadBack) {
  session->setPermission(Permission::accessibility, true);
  session->setPermission(Permission::inputMonitoring, true);
  sim::HidDeviceStore::DeviceOptions keepsNothing;
  keepsNothing.product = "Stubborn Mouse";
  // notKept makes the device take its pointer writes without keeping them.
  keepsNothing.notKept = true;
  const auto stubborn = session->hid.connect(sim::HidDeviceStore::DeviceKind::mouse, keepsNothing);
  // The launch installs once; a single installation that does not read back is not enough for the
  // row.
  launch();  // the first installation
  openMenu();
  EXPECT_EQ(entry(kNotApplied), nullptr);
  EXPECT_EQ(item().toolTip(), "Tollwick");
  // Toggling Precision installs again, the second failed read-back in a row.
  ASSERT_EQ(item().clickRow("Precision", false), Outcome::done);  // the second
  // Closing and reopening rebuilds the menu, which now holds the row.
  item().closeMenu();
  openMenu();
  const auto shown = titles();
  auto buttons = std::find(shown.begin(), shown.end(), "Buttons");
  ASSERT_NE(buttons, shown.end());
  ASSERT_NE(buttons + 1, shown.end());
  EXPECT_EQ(*(buttons + 1), kNotApplied);
  ASSERT_NE(entry(kNotApplied), nullptr);
  EXPECT_FALSE(entry(kNotApplied)->isEnabled);
  // Choosing the disabled row reports disabled and does nothing.
  EXPECT_EQ(item().chooseItem(kNotApplied), Outcome::disabled);
  // The status item's tooltip adds the same text on a second line.
  EXPECT_EQ(item().toolTip(), std::string("Tollwick\n") + kNotApplied);
  EXPECT_EQ(item().layoutProblems(), 0);
  // The session's own mouse keeps what it is given: no row for it.
  EXPECT_EQ(entry("Pointer settings not applied to USB Optical Mouse"), nullptr);

  // Kept again: the next installation reads back, and row and tooltip go.
  session->hid.clearFaults(stubborn);
  ASSERT_EQ(item().clickRow("Precision", false), Outcome::done);
  item().closeMenu();
  openMenu();
  EXPECT_EQ(entry(kNotApplied), nullptr);
  EXPECT_EQ(item().toolTip(), "Tollwick");
  // Each transition is logged exactly once: the failure after two installations and the recovery
  // after one good one.
  EXPECT_EQ(count("pointer settings not applied to Stubborn Mouse: 2 installations in a row did "
                  "not read back (refused, or taken and not kept)"),
            1);
  EXPECT_EQ(count("pointer settings applied to Stubborn Mouse again: they read back"), 1);
}

TEST_F(MenuTest, ShowEnabledTwiceWithTheSameValueChangesTheImageOnce) {
  launch();
  // imageChanges counts image updates; a repeated value changes nothing, so two calls with false
  // add one.
  int before = item().imageChanges();
  agent->menuBar()->showEnabled(false);
  agent->menuBar()->showEnabled(false);
  EXPECT_EQ(item().imageChanges(), before + 1);
  agent->menuBar()->showEnabled(true);
  EXPECT_EQ(item().imageChanges(), before + 2);
}

// One switch row, its defaults key, and the permission an off-to-on turn may request.
struct ToggleCase {
  const char* title;
  const char* key;
  Permission prompted;  // the request an off-to-on turn shows
  bool prompts;
};

class ToggleRows : public MenuTest, public ::testing::WithParamInterface<ToggleCase> {};

// Every switch starts off with nothing missing, so the launch asks nothing.
TEST_P(ToggleRows, FlipTheStoredValueForceTheApplyAndPromptOnlyWhenTurnedOn) {
  const auto& c = GetParam();
  // All three switches start off, so at launch no feature needs a permission and none is
  // requested.
  for (const char* key : {"Enabled", "Scroll", "Buttons"}) session->defaults.setBool(key, false);
  // The Precision case turns Motion on, grants Input Monitoring so the launch asks nothing, then
  // withdraws it unasked.
  if (std::string(c.key) == "NoAcceleration") session->defaults.setBool("Enabled", true);
  session->setPermission(Permission::accessibility, false);
  session->setPermission(Permission::inputMonitoring, std::string(c.key) == "NoAcceleration");
  launch();
  if (std::string(c.key) == "NoAcceleration")
    session->setPermission(Permission::inputMonitoring, false);  // missing, never asked
  ASSERT_EQ(requests(Permission::accessibility) + requests(Permission::inputMonitoring), 0);
  openMenu();
  clearLog();

  const bool before = session->defaults.boolForKey(c.key);
  ASSERT_EQ(item().clickRow(c.title, false), Outcome::done);
  EXPECT_NE(session->defaults.boolForKey(c.key), before);
  // Turning a switch on asks once for the permission its feature needs; Precision asks nothing,
  // even with Input Monitoring missing.
  EXPECT_EQ(requests(c.prompted), c.prompts ? 1 : 0);
  // Precision's row shows the inverse of NoAcceleration, so it still equals the old key value
  // while the key flips.
  EXPECT_EQ(row(c.title).accessibilityValue(),
            std::string(c.key) == "NoAcceleration" ? before : !before);

  // Turning it off again never prompts, even with a permission missing that
  // was never asked for.
  session->defaults.setBool(std::string(c.key) == "Buttons" ? "Scroll" : "Buttons", true);
  session->drain();  // applied as a toggle would be, with its own prompt
  // With the Asked flags cleared a prompt would be allowed, so any request now would come from the
  // off turn alone.
  session->defaults.setBool("AskedAccessibility", false);
  session->defaults.setBool("AskedInputMonitoring", false);
  const int asked = requests(Permission::accessibility) + requests(Permission::inputMonitoring);
  ASSERT_EQ(item().clickRow(c.title, true), Outcome::done);
  // Accessibility is still missing for the other switch, yet turning this one off asks nothing.
  ASSERT_EQ(agent->missingPermission(), MissingPermission::accessibility);
  EXPECT_EQ(session->defaults.boolForKey(c.key), before);
  EXPECT_EQ(requests(Permission::accessibility) + requests(Permission::inputMonitoring), asked);
}

// Motion needs Input Monitoring, while the wheel and buttons need Accessibility; Precision
// requests nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToggleRows,
    ::testing::Values(ToggleCase{"Motion", "Enabled", Permission::inputMonitoring, true},
                      ToggleCase{"Scroll Wheel", "Scroll", Permission::accessibility, true},
                      ToggleCase{"Buttons", "Buttons", Permission::accessibility, true},
                      ToggleCase{"Precision", "NoAcceleration", Permission::inputMonitoring,
                                 false}));

TEST_F(MenuTest, APrecisionToggleInstallsThePointerAtOnce) {
  session->setPermission(Permission::accessibility, true);
  session->setPermission(Permission::inputMonitoring, true);
  launch();
  openMenu();
  clearLog();
  // With both permissions granted, the Precision click writes the curves once, at the click.
  ASSERT_EQ(item().clickRow("Precision", true), Outcome::done);
  EXPECT_TRUE(session->defaults.boolForKey("NoAcceleration"));
  EXPECT_EQ(curveWrites(), 1);
  EXPECT_EQ(count("switches: Precision off, Scroll Wheel on, Buttons on"), 1);
  clearLog();
  ASSERT_EQ(item().clickRow("Precision", false), Outcome::done);
  EXPECT_EQ(curveWrites(), 1);
  // The store's notice of the row's own write arrives here and must not install a second time.
  session->drain();  // the store's own notice of the row's write changes nothing more
  EXPECT_EQ(curveWrites(), 1);
  EXPECT_EQ(count("switches: Precision on, Scroll Wheel on, Buttons on"), 1);
}

// The wheel's own items: the counts' submenu with the current choice checked
// (one set elsewhere shown as one more), the zoom check item and the
// frontmost application left alone; each writes its setting and applies it.
TEST_F(MenuTest, TheWheelItemsShowAndWriteTheirSettings) {
  session->setPermission(Permission::accessibility, true);
  session->setPermission(Permission::inputMonitoring, true);
  // 7 characters is not among the fixed choices, so the submenu inserts it, checked, in numeric
  // order between 5 and 10.
  session->defaults.setObject("ScrollCharacters", platform::Value(7));
  launch();
  // The frontmost app decides which leave-alone item the menu offers.
  session->bringToFront("com.apple.Safari");
  session->drain();
  auto shown = [&](const std::string& title) {
    std::vector<std::string> out;
    for (auto& e : entry(title)->submenu->items())
      out.push_back(e->isSeparator ? "---"
                                   : (e->isChecked ? "* " : "") + e->title +
                                         (e->isEnabled ? "" : " (disabled)"));
    return out;
  };
  openMenu();
  ASSERT_NE(entry("Scroll Amount")->submenu, nullptr);
  EXPECT_EQ(
      shown("Scroll Amount"),
      (std::vector<std::string>{
          "Lines per Notch (disabled)", "1 Line", "2 Lines", "* 3 Lines", "5 Lines", "10 Lines",
          "20 Lines", "---", "Characters per Tilt (disabled)", "1 Character", "2 Characters",
          "3 Characters", "5 Characters", "* 7 Characters", "10 Characters", "20 Characters"}));
  EXPECT_TRUE(entry("Zoom with Control and Wheel")->isChecked);
  ASSERT_NE(entry("Leave Safari Alone"), nullptr);
  EXPECT_FALSE(entry("Leave Safari Alone")->isChecked);
  EXPECT_EQ(entry("Leave Safari Alone")->toolTip,
            "Safari gets the wheel and the side buttons as they come.");

  // Choosing a count writes and applies it at once; the characters count stays 7.
  ASSERT_EQ(item().chooseItem("5 Lines"), Outcome::done);
  EXPECT_EQ(agent->mouseTap().copySwitches().scrollLines, 5);
  EXPECT_EQ(agent->mouseTap().copySwitches().scrollCharacters, 7);
  EXPECT_EQ(count("switches: Precision on, Scroll Wheel on, Buttons on, ScrollLines 5, "
                  "ScrollCharacters 7"),
            1);
  openMenu();
  EXPECT_EQ(entry("Scroll Wheel")->toolTip,
            "Mouse wheel like Windows: 5 lines a notch, Windows direction. Trackpad untouched.");
  // Index 4 follows the disabled header and 1, 2 and 3 Lines.
  EXPECT_EQ(shown("Scroll Amount")[4], "* 5 Lines");
  ASSERT_EQ(item().chooseItem("1 Line"), Outcome::done);
  openMenu();
  EXPECT_EQ(entry("Scroll Wheel")->toolTip,
            "Mouse wheel like Windows: 1 line a notch, Windows direction. Trackpad untouched.");

  ASSERT_EQ(item().chooseItem("Zoom with Control and Wheel"), Outcome::done);
  // Each check item writes false as a stored value rather than removing the key, and the tap's
  // switches follow.
  EXPECT_EQ(session->defaults.objectForKey("ControlZoom"), platform::Value(false));
  EXPECT_FALSE(agent->mouseTap().copySwitches().controlZoom);
  openMenu();
  EXPECT_FALSE(entry("Zoom with Control and Wheel")->isChecked);

  EXPECT_TRUE(entry("Autoscroll with the Wheel Button")->isChecked);
  ASSERT_EQ(item().chooseItem("Autoscroll with the Wheel Button"), Outcome::done);
  EXPECT_EQ(session->defaults.objectForKey("Autoscroll"), platform::Value(false));
  EXPECT_FALSE(agent->mouseTap().copySwitches().autoscroll);
  openMenu();
  EXPECT_FALSE(entry("Autoscroll with the Wheel Button")->isChecked);

  ASSERT_EQ(item().chooseItem("Leave Safari Alone"), Outcome::done);
  // LeftAloneApps lists bundle identifiers; choosing again removes the entry and leaves an empty
  // array rather than no key.
  EXPECT_EQ(session->defaults.objectForKey("LeftAloneApps"),
            platform::Value(platform::Array{platform::Value("com.apple.Safari")}));
  EXPECT_TRUE(agent->mouseTap().copySwitches().leftAlone);
  openMenu();
  EXPECT_TRUE(entry("Leave Safari Alone")->isChecked);
  ASSERT_EQ(item().chooseItem("Leave Safari Alone"), Outcome::done);
  EXPECT_FALSE(agent->mouseTap().copySwitches().leftAlone);
  EXPECT_EQ(session->defaults.objectForKey("LeftAloneApps"), platform::Value(platform::Array{}));

  // With no frontmost app no leave-alone item is offered, while the wheel's own items stay.
  session->bringToFront(std::nullopt);
  session->drain();
  openMenu();
  EXPECT_EQ(entry("Zoom with Control and Wheel") != nullptr, true);
  for (auto& e : item().menu()->items()) EXPECT_EQ(e->title.rfind("Leave ", 0), std::string::npos);
}

// A switch written from outside is applied as the row's toggle would be: what
// the menu shows and what is installed never disagree.
struct OutsideCase {
  const char* key;
  bool value;
  const char* switches;
  // Only Enabled and NoAcceleration change the pointer, so only they write the curves.
  int curveWrites;
};

class OutsideWrites : public MenuTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideWrites, AreAppliedAtOnce) {
  const auto& c = GetParam();
  session->setPermission(Permission::accessibility, true);
  session->setPermission(Permission::inputMonitoring, true);
  launch();
  openMenu();
  clearLog();
  // The write's result is checked so a refused write fails here rather than in the counts below.
  ASSERT_TRUE(session->writeDefaultFromOutside(c.key, platform::Value(c.value)));
  session->drain();
  EXPECT_EQ(count(std::string("switches: ") + c.switches), 1) << c.key;
  EXPECT_EQ(curveWrites(), c.curveWrites) << c.key;
  // The open menu shows it too.
  const char* title = std::string(c.key) == "Enabled"          ? "Motion"
                      : std::string(c.key) == "NoAcceleration" ? "Precision"
                      : std::string(c.key) == "Scroll"         ? "Scroll Wheel"
                                                               : "Buttons";
  // Precision shows the inverse of NoAcceleration; the other rows show their key directly.
  const bool shown = std::string(c.key) == "NoAcceleration" ? !c.value : c.value;
  EXPECT_EQ(row(title).accessibilityValue(), shown) << c.key;
  // Only Motion off makes the status item look disabled.
  EXPECT_EQ(item().appearsDisabled(), std::string(c.key) == "Enabled") << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OutsideWrites,
    ::testing::Values(
        OutsideCase{"NoAcceleration", true, "Precision off, Scroll Wheel on, Buttons on", 1},
        OutsideCase{"Enabled", false, "Motion off, Scroll Wheel on, Buttons on", 1},
        OutsideCase{"Scroll", false, "Precision on, Scroll Wheel off, Buttons on", 0},
        OutsideCase{"Buttons", false, "Precision on, Scroll Wheel on, Buttons off", 0}));

// Scroll turned on from outside asks once for the missing permission, as the
// row does; turned off it asks nothing.
TEST_F(MenuTest, AnOutsideTurnOnPromptsAsTheRowDoes) {
  // Scroll and Buttons start off, so the launch asks nothing for Accessibility.
  session->defaults.setBool("Scroll", false);
  session->defaults.setBool("Buttons", false);
  session->setPermission(Permission::inputMonitoring, true);
  launch();
  ASSERT_EQ(requests(Permission::accessibility), 0);
  session->writeDefaultFromOutside("Scroll", platform::Value(true));
  session->drain();
  EXPECT_EQ(requests(Permission::accessibility), 1);
  // With the Asked flag cleared, nothing holds back a request, so a request on turning off would
  // show up in the count.
  session->defaults.setBool("AskedAccessibility", false);
  session->writeDefaultFromOutside("Scroll", platform::Value(false));
  session->drain();
  EXPECT_EQ(requests(Permission::accessibility), 1);
}

TEST_F(MenuTest, OpenAtLoginFollowsTheServiceAndIgnoresFailures) {
  launch();
  openMenu();
  auto& login = session->loginItems;
  EXPECT_TRUE(row("Open at Login").isAccessibilityEnabled());
  EXPECT_EQ(row("Open at Login").accessibilityValue(), false);
  ASSERT_EQ(item().clickRow("Open at Login", false), Outcome::done);
  EXPECT_EQ(login.status(), platform::LoginItemStatus::enabled);
  EXPECT_EQ(row("Open at Login").accessibilityValue(), true);
  // failNext makes the next change fail; the row then shows the service's real status, still
  // enabled.
  login.failNext();
  item().clickRow("Open at Login", false);
  EXPECT_EQ(login.status(), platform::LoginItemStatus::enabled);
  EXPECT_EQ(row("Open at Login").accessibilityValue(), true);  // the real status
  item().clickRow("Open at Login", false);
  EXPECT_EQ(login.status(), platform::LoginItemStatus::notRegistered);
  // While approval is required, a click opens the settings and leaves the status unchanged.
  login.setStatus(platform::LoginItemStatus::requiresApproval);
  item().clickRow("Open at Login", false);
  EXPECT_EQ(login.settingsOpened(), 1);
  EXPECT_EQ(login.status(), platform::LoginItemStatus::requiresApproval);
}

TEST_F(MenuTest, OutsideAnAppBundleOpenAtLoginIsDisabled) {
  sim::SessionOptions options;
  options.home = home.path().string();
  // A bundle path that is not an app bundle disables the login row, and a click on it registers
  // nothing.
  options.bundlePath = home.file("build");
  session.reset();
  session = std::make_unique<sim::Session>(options);
  launch();
  openMenu();
  EXPECT_FALSE(row("Open at Login").isAccessibilityEnabled());
  item().clickRow("Open at Login", false);
  EXPECT_EQ(session->loginItems.status(), platform::LoginItemStatus::notRegistered);
}

TEST_F(MenuTest, HideKeepsRunningAndQuitTerminates) {
  launch();
  openMenu();
  // Hiding stores HiddenFromMenuBar and keeps the app running; a reopen shows the item again with
  // its menu open.
  ASSERT_EQ(item().chooseItem("Hide from Menu Bar"), Outcome::done);
  EXPECT_FALSE(item().isVisible());
  EXPECT_TRUE(session->defaults.boolForKey("HiddenFromMenuBar"));
  EXPECT_FALSE(session->application.terminated());
  session->reopen();
  session->drain();
  EXPECT_TRUE(item().isVisible());
  EXPECT_TRUE(item().isMenuOpen());
  ASSERT_EQ(item().chooseItem("Quit Tollwick"), Outcome::done);
  EXPECT_TRUE(session->application.terminated());
  // Quitting puts macOS' own pointer settings back and logs that it did.
  EXPECT_EQ(count("quit: macOS' own pointer settings back=true"), 1);
}

}  // namespace
}  // namespace tollwick

namespace tollwick {
namespace {

// Each combination of permissions and switches: the rows' second lines and the
// icon's mark. A switch that is off needs nothing; with both permissions and
// every switch in force, nothing new shows.
struct NotesCase {
  bool accessibility, inputMonitoring;
  bool enabled, scroll, buttons;
  // Expected second lines for the Motion, Scroll Wheel and Buttons rows; an empty string means no
  // note.
  const char* motion;
  const char* scroll_;
  const char* buttons_;
  // Whether the status icon carries the warning mark.
  bool mark;
};

class RowNotesTable : public MenuTest, public ::testing::WithParamInterface<NotesCase> {};

// The two note texts: Accessibility for the wheel and buttons, Input Monitoring for Motion.
constexpr const char* kAx = "Needs Accessibility";
constexpr const char* kIm = "Needs Input Monitoring";

TEST_P(RowNotesTable, SecondLinesAndTheIconMarkSayWhatIsMissing) {
  const auto& c = GetParam();
  session->setPermission(Permission::accessibility, c.accessibility);
  session->setPermission(Permission::inputMonitoring, c.inputMonitoring);
  session->defaults.setBool("Enabled", c.enabled);
  session->defaults.setBool("Scroll", c.scroll);
  session->defaults.setBool("Buttons", c.buttons);
  launch();
  // The mark is checked before the menu is built too, so it does not depend on an opening.
  EXPECT_EQ(item().warningMark(), c.mark);  // before any opening too
  openMenu();
  EXPECT_EQ(row("Motion").noteText(), c.motion);
  EXPECT_EQ(row("Precision").noteText(), "");
  EXPECT_EQ(row("Scroll Wheel").noteText(), c.scroll_);
  EXPECT_EQ(row("Buttons").noteText(), c.buttons_);
  EXPECT_EQ(item().warningMark(), c.mark);
  // A row with a second line is taller and still lays out cleanly.
  for (auto& f : item().entryFrames()) {
    if (auto r = std::dynamic_pointer_cast<SwitchRow>(f.item->view)) {
      // A switch row is 28 high with one line and 40 with a note.
      EXPECT_EQ(f.height, r->noteText().empty() ? 28 : 40) << f.item->title;
    }
  }
  EXPECT_EQ(item().layoutProblems(), 0);
  // The mark and the permission item come and go together.
  const bool offered = entry("Allow Accessibility Access\u2026") != nullptr ||
                       entry("Allow Input Monitoring\u2026") != nullptr;
  EXPECT_EQ(offered, c.mark);
}

// For example, Accessibility missing with Motion and Scroll on and Buttons off gives a note on
// Scroll Wheel only and a mark; a missing permission that no switch needs shows nothing.
INSTANTIATE_TEST_SUITE_P(Combinations, RowNotesTable,
                         ::testing::Values(
                             // Both granted.
                             NotesCase{true, true, true, true, true, "", "", "", false},
                             NotesCase{true, true, false, false, false, "", "", "", false},
                             NotesCase{true, true, true, false, false, "", "", "", false},
                             // Accessibility missing.
                             NotesCase{false, true, true, true, true, "", kAx, kAx, true},
                             NotesCase{false, true, true, true, false, "", kAx, "", true},
                             NotesCase{false, true, true, false, true, "", "", kAx, true},
                             NotesCase{false, true, true, false, false, "", "", "", false},
                             NotesCase{false, true, false, true, true, "", kAx, kAx, true},
                             NotesCase{false, true, false, false, false, "", "", "", false},
                             // Input Monitoring missing.
                             NotesCase{true, false, true, true, true, kIm, "", "", true},
                             NotesCase{true, false, false, true, true, "", "", "", false},
                             NotesCase{true, false, true, false, false, kIm, "", "", true},
                             // Both missing.
                             NotesCase{false, false, true, true, true, kIm, kAx, kAx, true},
                             NotesCase{false, false, false, true, false, "", kAx, "", true},
                             NotesCase{false, false, true, false, false, kIm, "", "", true},
                             NotesCase{false, false, false, false, false, "", "", "", false}));

// The grant arriving while the menu is open takes the second lines, the mark
// and the permission item away at once, and revoking brings them back.
TEST_F(MenuTest, AGrantWhileTheMenuIsOpenClearsTheNotesAtOnce) {
  // Only Input Monitoring is granted, so with default switches the wheel and buttons need
  // Accessibility.
  session->setPermission(Permission::inputMonitoring, true);
  launch();
  openMenu();
  ASSERT_EQ(row("Scroll Wheel").noteText(), "Needs Accessibility");
  ASSERT_NE(entry("Allow Accessibility Access\u2026"), nullptr);
  EXPECT_EQ(entry("Allow Accessibility Access\u2026")->symbolName, platform::kWarningSymbol);
  EXPECT_TRUE(item().warningMark());

  session->setPermission(Permission::accessibility, true);
  // 600 ms of virtual time is enough for the open menu to pick up the change here.
  session->advance(600 * testing::kMillis);
  ASSERT_TRUE(item().isMenuOpen());
  EXPECT_EQ(row("Scroll Wheel").noteText(), "");
  EXPECT_EQ(row("Buttons").noteText(), "");
  EXPECT_FALSE(item().warningMark());
  EXPECT_EQ(entry("Allow Accessibility Access\u2026"), nullptr);
  // The open menu is laid out again: one-line rows, no permission item.
  double height = 0;
  for (auto& f : item().entryFrames()) {
    if (f.item->title == "Scroll Wheel") height = f.height;
    EXPECT_NE(f.item->title, "Allow Accessibility Access\u2026");
  }
  EXPECT_EQ(height, 28);
  EXPECT_EQ(item().layoutProblems(), 0);

  session->setPermission(Permission::accessibility, false);
  session->advance(600 * testing::kMillis);
  EXPECT_EQ(row("Scroll Wheel").noteText(), "Needs Accessibility");
  EXPECT_TRUE(item().warningMark());
  ASSERT_NE(entry("Allow Accessibility Access\u2026"), nullptr);
  // In its place: after the wheel's items, before "Open at Login".
  auto all = titles();
  auto at = std::find(all.begin(), all.end(), "Allow Accessibility Access\u2026");
  ASSERT_NE(at, all.end());
  // The request item sits between separators, right after the wheel's items and before Open at
  // Login.
  EXPECT_EQ(*(at - 1), "---");
  EXPECT_EQ(*(at + 1), "---");
  EXPECT_EQ(*(at + 2), "Open at Login");
}

// Writes from outside reach an open menu's submenu and check items, not only
// its rows.
TEST_F(MenuTest, AnOpenSubmenuFollowsOutsideWrites) {
  session->setPermission(Permission::accessibility, true);
  session->setPermission(Permission::inputMonitoring, true);
  launch();
  openMenu();
  // Kept to show that later writes refill this same submenu object.
  auto sub = item().submenu("Scroll Amount");
  ASSERT_NE(sub, nullptr);
  auto checked = [&] {
    std::vector<std::string> out;
    for (auto& e : sub->items())
      if (e->isChecked) out.push_back(e->title);
    return out;
  };
  // With nothing stored, 3 lines and 3 characters are checked.
  EXPECT_EQ(checked(), (std::vector<std::string>{"3 Lines", "3 Characters"}));
  ASSERT_TRUE(session->writeDefaultFromOutside("ScrollLines", platform::Value(7)));
  session->drain();
  ASSERT_TRUE(item().isMenuOpen());
  EXPECT_EQ(item().submenu("Scroll Amount"), sub);  // the same submenu, filled again
  EXPECT_EQ(checked(), (std::vector<std::string>{"7 Lines", "3 Characters"}));
  // The row's tooltip is built at opening and stays as it was; only the submenu follows the write.
  EXPECT_EQ(entry("Scroll Wheel")->toolTip.find("7 lines"), std::string::npos)
      << "the tooltip is the opening's; the submenu is what follows";

  ASSERT_TRUE(session->writeDefaultFromOutside("ControlZoom", platform::Value(false)));
  ASSERT_TRUE(session->writeDefaultFromOutside("Autoscroll", platform::Value(false)));
  session->drain();
  EXPECT_FALSE(entry("Zoom with Control and Wheel")->isChecked);
  EXPECT_FALSE(entry("Autoscroll with the Wheel Button")->isChecked);
}

// A stored count that is not the one in force is said once, with both values.
TEST_F(MenuTest, AClampedCountIsLoggedOnceWithWhatWasReadAndWhatIsInForce) {
  session->setPermission(Permission::accessibility, true);
  session->setPermission(Permission::inputMonitoring, true);
  // A stored 0 is clamped to 1, logged once with both values at launch.
  session->defaults.setObject("ScrollLines", platform::Value(0));
  launch();
  EXPECT_EQ(count("ScrollLines: read 0, in force 1"), 1);
  openMenu();  // another apply step says nothing more
  session->drain();
  EXPECT_EQ(count("ScrollLines: read 0, in force 1"), 1);
  ASSERT_TRUE(session->writeDefaultFromOutside("ScrollLines", platform::Value("lots")));
  session->drain();
  // Text falls back to 3, and a real 5.0 is taken as 5; each reading is logged with its kind.
  EXPECT_EQ(count("ScrollLines: read the text \"lots\", in force 3"), 1);
  ASSERT_TRUE(session->writeDefaultFromOutside("ScrollCharacters", platform::Value(5.0)));
  session->drain();
  EXPECT_EQ(count("ScrollCharacters: read the real 5.0, in force 5"), 1);
  EXPECT_EQ(agent->mouseTap().copySwitches().scrollCharacters, 5);
  // Back to a plain integer: nothing to say, and a later bad value is said again.
  clearLog();
  ASSERT_TRUE(session->writeDefaultFromOutside("ScrollLines", platform::Value(4)));
  session->drain();
  ASSERT_TRUE(session->writeDefaultFromOutside("ScrollLines", platform::Value(0)));
  session->drain();
  EXPECT_EQ(count("ScrollLines: read 0, in force 1"), 1);
  for (auto& m : messages()) EXPECT_EQ(m.find("ScrollLines: read 4"), std::string::npos) << m;
}

}  // namespace
}  // namespace tollwick
