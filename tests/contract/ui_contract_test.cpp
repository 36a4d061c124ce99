// The status item with its menu, and the measurement's panel, where a window
// server shows them.
#include <memory>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

class UiContractTest : public ContractTest {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running when there is no screen.
    if (!platform().system.mainScreen()) GTEST_SKIP() << "no window server: no screen";
  }
};

class Counting : public platform::MenuDelegate {
 public:
  // Rebuilds the menu each time it is about to open. Items are cleared first, so repeated updates
  // still leave exactly one item.
  void menuNeedsUpdate(platform::Menu& menu) override {
    ++updates;
    menu.removeAllItems();
    menu.addItem(platform::MenuItem::make(
        "Quit Tollwick", [] {}, "q"));
  }
  int updates = 0;
};

TEST_F(UiContractTest, AStatusItemShowsAMenuThatIsBuiltAsItOpens) {
  auto& bar = platform().statusBar;
  auto item = bar.makeStatusItem(platform::kSquareStatusItemLength);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isVisible());
  item->setVisible(false);
  EXPECT_FALSE(item->isVisible());
  item->setVisible(true);
  auto* button = item->button();
  ASSERT_NE(button, nullptr);
  button->setImage(bar.symbolImage("computermouse", "Tollwick"));
  // An unknown symbol name returns no image instead of an empty one.
  EXPECT_FALSE(bar.symbolImage("org.tollwick.no-such-symbol", "none").has_value());

  auto menu = std::make_shared<platform::Menu>();
  Counting delegate;
  menu->setDelegate(&delegate);
  item->setMenu(menu);
  CONTRACT_PLAY(backend().menusCloseByThemselves());
  // The click opens the menu. The delegate runs on a later main-queue turn, which is why the test
  // waits for updates.
  button->performClick();
  ASSERT_TRUE(runMainUntil([&] { return delegate.updates > 0; }));
  // Exactly one item shows the delegate's rebuild replaced whatever the menu held before.
  ASSERT_EQ(menu->items().size(), 1u);
  EXPECT_EQ(menu->items()[0]->title, "Quit Tollwick");
}

TEST_F(UiContractTest, APanelIsShownAndClosedWithItsLabel) {
  auto& panels = platform().panels;
  auto label = panels.makeLabel();
  ASSERT_NE(label, nullptr);
  label->setText("Move the mouse slowly");
  EXPECT_EQ(label->text(), "Move the mouse slowly");
  auto panel = panels.makePanel({0, 0, 420, 180}, platform::kWindowStyleMaskTitled,
                                platform::kBackingStoreBuffered, false);
  ASSERT_NE(panel, nullptr);
  panel->setTitle("Pointer measurement");
  panel->setLevel(platform::kFloatingWindowLevel);
  // Keeps the panel from being released when it closes, so the object is still there after close
  // below.
  panel->setReleasedWhenClosed(false);
  panel->addToContentView(label);
  panel->center();
  panel->orderFrontRegardless();
  panel->close();
  // The label lives on and moves into the next panel.
  auto next = panels.makePanel({0, 0, 420, 180}, platform::kWindowStyleMaskTitled,
                               platform::kBackingStoreBuffered, false);
  // The label is added to the second panel only after the first one has closed.
  next->addToContentView(label);
  EXPECT_EQ(label->text(), "Move the mouse slowly");
  next->close();
}

}  // namespace
}  // namespace tollwick::contract
