// Whatever the user does with side buttons, modifier keys, applications and
// layouts, no modifier key stays down once the user lets go of everything.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "input/mouse_tap.h"
#include "tests/helpers/tap_session.h"
#include "tests/helpers/tap_switches.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;

// The actions a random step can take; randomSteps makes one by casting a draw from 0 to 5, so the
// order and count of the enumerators must match that range.
enum class Act { buttonDown, buttonUp, hold, release, app, layout };

// One action and its argument: a button number, 3 or 4, for button steps, otherwise an index into
// kModifierKeys, kApps or kLayouts that fits the act.
struct Step {
  Act act;
  int arg;
};

// play turns the empty last entry into no frontmost application at all.
const char* const kApps[] = {"com.apple.Safari", "com.apple.dt.Xcode", "com.google.Chrome",
                             "com.apple.finder", "com.example.Notes",  ""};
const char* const kLayouts[] = {"U.S.", "Dvorak", "Italian", "Russian", "Dvorak - QWERTY ⌘"};
// Key codes for hold and release steps; play releases every one of them at the end, so a key added
// here is covered by the final let-go.
const std::uint16_t kModifierKeys[] = {55, 59, 58, 56};

// Prints the key code, application or layout that each index selects rather than the index itself,
// so a failing sequence can be read and replayed by hand.
std::string describe(const std::vector<Step>& steps) {
  std::ostringstream out;
  for (const auto& s : steps) {
    switch (s.act) {
      case Act::buttonDown:
        out << "button " << s.arg << " --down; ";
        break;
      case Act::buttonUp:
        out << "button " << s.arg << " --up; ";
        break;
      case Act::hold:
        out << "key hold " << kModifierKeys[s.arg] << "; ";
        break;
      case Act::release:
        out << "key release " << kModifierKeys[s.arg] << "; ";
        break;
      case Act::app:
        out << "app " << kApps[s.arg] << "; ";
        break;
      case Act::layout:
        out << "layout " << kLayouts[s.arg] << "; ";
        break;
    }
  }
  return out.str();
}

// Plays the steps on a fresh session, then lets go of everything. Empty when
// the modifier state ends empty and every posted modifier down has its up.
std::string play(const std::vector<Step>& steps) {
  // Each call gets a new session and tap, so no run carries state into the next; shrink depends on
  // this to replay each candidate on its own.
  testing::TapSession s;
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
  // Every run starts with the same application in front and the tap installed by update before the
  // first step.
  testing::setFrontmostApp(mouseTap, "com.apple.Safari");
  mouseTap.update();
  for (const auto& step : steps) {
    switch (step.act) {
      case Act::buttonDown:
        s.server.devices().buttonDown(step.arg);
        break;
      case Act::buttonUp:
        s.server.devices().buttonUp(step.arg);
        break;
      case Act::hold:
        s.server.devices().holdModifierKey(kModifierKeys[step.arg]);
        break;
      case Act::release:
        s.server.devices().releaseModifierKey(kModifierKeys[step.arg]);
        break;
      case Act::app: {
        std::string app = kApps[step.arg];
        testing::setFrontmostApp(mouseTap, app.empty() ? std::nullopt : std::optional(app));
        break;
      }
      case Act::layout:
        s.textInput.selectLayout(kLayouts[step.arg]);
        mouseTap.refreshBrackets();
        break;
    }
  }
  // Both side buttons go up and every listed modifier key is released, even one never held; the
  // tap is then stopped so nothing more is posted before the checks.
  for (int b : {3, 4}) s.server.devices().buttonUp(b);
  for (auto key : kModifierKeys) s.server.devices().releaseModifierKey(key);
  mouseTap.stop();

  std::ostringstream problem;
  auto flags = s.server.flagsState(platform::EventSourceState::hidSystem);
  if (flags) problem << "modifier state 0x" << std::hex << flags << std::dec << " left; ";
  // Per key code, posted downs minus ups among the events that applications received; keys whose
  // modifier mask is zero are skipped.
  std::map<std::int64_t, int> down;
  for (const auto& e : s.received()) {
    if (e.type != et::keyDown && e.type != et::keyUp) continue;
    if (!sim::InputDevices::modifierMask(std::uint16_t(e.keyCode))) continue;
    int& n = down[e.keyCode];
    n += e.type == et::keyDown ? 1 : -1;
    // The count must stay 0 or 1: down, down gives 2 and an up first gives -1, each reported at
    // the event that breaks it.
    if (n < 0 || n > 1) problem << "key " << e.keyCode << " posted out of pairs; ";
  }
  for (auto [key, n] : down)
    if (n != 0) problem << "key " << key << " posted down without its up; ";
  return problem.str();
}

// Sequences of 1 to 24 steps, with each act equally likely and its argument drawn from the range
// that the act indexes.
std::vector<Step> randomSteps(std::mt19937& rng) {
  std::uniform_int_distribution<int> length(1, 24), act(0, 5), button(3, 4), modifier(0, 3),
      app(0, int(std::size(kApps)) - 1), layout(0, int(std::size(kLayouts)) - 1);
  std::vector<Step> steps(length(rng));
  for (auto& step : steps) {
    step.act = Act(act(rng));
    switch (step.act) {
      case Act::buttonDown:
      case Act::buttonUp:
        step.arg = button(rng);
        break;
      case Act::hold:
      case Act::release:
        step.arg = modifier(rng);
        break;
      case Act::app:
        step.arg = app(rng);
        break;
      case Act::layout:
        step.arg = layout(rng);
        break;
    }
  }
  return steps;
}

// Drops steps one at a time while the sequence still fails.
std::vector<Step> shrink(std::vector<Step> steps) {
  // Each pass tries dropping every step in turn and starts over after the first drop that still
  // fails; a pass that drops none ends the loop, so removing any single step from the result makes
  // it pass. Any problem text counts as a failure, not only the original one.
  for (bool smaller = true; smaller;) {
    smaller = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      auto candidate = steps;
      candidate.erase(candidate.begin() + long(i));
      if (!play(candidate).empty()) {
        steps = std::move(candidate);
        smaller = true;
        break;
      }
    }
  }
  return steps;
}

// The fixed seed makes all 2000 sequences repeat exactly, and FAIL returns at the first sequence
// that fails.
TEST(HeldModifierPropertyTest, NoModifierStaysDownAfterTheUserLetsGo) {
  constexpr std::uint32_t kSeed = 20261217;
  constexpr int kSequences = 2000;
  std::mt19937 rng(kSeed);
  for (int i = 0; i < kSequences; ++i) {
    auto steps = randomSteps(rng);
    auto problem = play(steps);
    if (problem.empty()) continue;
    auto shortest = shrink(steps);
    // The message gives the seed and index to find the run again, then the shrunk sequence and the
    // problem that a fresh play of it reports.
    FAIL() << "seed " << kSeed << ", sequence " << i << ": " << problem
           << "\nshortest failing sequence: " << describe(shortest) << "\n"
           << play(shortest);
  }
}

}  // namespace
}  // namespace tollwick
