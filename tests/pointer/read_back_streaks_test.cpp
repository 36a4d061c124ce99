// The rule that tells the user about a mouse that does not keep Tollwick's
// pointer settings: installations in a row that did not read back, per mouse.
#include "pointer/read_back_streaks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tollwick {
namespace {

using Installation = ReadBackStreaks::Installation;

// One scenario: the installations fed in order, and the names notApplied must give after the last
// of them. name also becomes the test's name suffix.
struct StreakCase {
  const char* name;
  std::vector<Installation> installations;
  std::vector<std::string> notApplied;
};

class ReadBackStreaksTable : public ::testing::TestWithParam<StreakCase> {};

// after returns updated streaks instead of changing them in place, so each result is assigned back
// before the next installation.
TEST_P(ReadBackStreaksTable, WarnsAfterTheSecondInstallationInARowThatDidNotReadBack) {
  ReadBackStreaks streaks;
  for (const auto& installation : GetParam().installations) streaks = streaks.after(installation);
  // Names come out sorted, as the several-warn case expects Desk before Travel although Travel is
  // listed first.
  EXPECT_EQ(streaks.notApplied(), GetParam().notApplied);
}

// An installation lists each mouse seen with whether its settings read back. kGone lists no mouse,
// as after an unplug, which forgets any streak.
const Installation kNotKept{{"Mouse", false}};
const Installation kKept{{"Mouse", true}};
const Installation kGone{};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBackStreaksTable,
    ::testing::Values(
        StreakCase{"nothing installed yet", {}, {}}, StreakCase{"read back", {kKept, kKept}, {}},
        StreakCase{"one miss is not yet a warning", {kNotKept}, {}},
        StreakCase{"two in a row warn", {kNotKept, kNotKept}, {"Mouse"}},
        StreakCase{"more in a row still warn", {kNotKept, kNotKept, kNotKept, kNotKept}, {"Mouse"}},
        StreakCase{"a read-back between starts again", {kNotKept, kKept, kNotKept}, {}},
        StreakCase{"a later read-back clears it", {kNotKept, kNotKept, kKept}, {}},
        StreakCase{"after clearing, two more warn again",
                   {kNotKept, kNotKept, kKept, kNotKept, kNotKept},
                   {"Mouse"}},
        StreakCase{"a mouse no longer seen is forgotten", {kNotKept, kNotKept, kGone}, {}},
        StreakCase{"gone between misses starts again", {kNotKept, kGone, kNotKept}, {}},
        StreakCase{"each mouse its own streak",
                   {{{"A", false}, {"B", false}}, {{"A", false}, {"B", true}}},
                   {"A"}},
        StreakCase{"several warn, by name",
                   {{{"Travel", false}, {"Desk", false}, {"Pad", true}},
                    {{"Travel", false}, {"Desk", false}, {"Pad", true}}},
                   {"Desk", "Travel"}}),
    [](const ::testing::TestParamInfo<StreakCase>& param) {
      // Test names may hold only letters, digits and underscores, so every other character of the
      // case name becomes an underscore.
      std::string name = param.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace tollwick
