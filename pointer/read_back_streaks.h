// For each mouse, how many of its pointer installations in a row did not read
// back in place: written and not kept, or refused. A mouse is known by its
// product name, which is what the user is shown; two mice of one name count
// as one that reads back only when both do. A plain value: main thread by use.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tollwick {

class ReadBackStreaks {
 public:
  // Installations in a row that did not read back before the user is told.
  static constexpr int kWarnAfter = 2;
  // One installation: for each mouse it saw, whether every value it needed
  // is in place now (written and read back, or there already).
  using Installation = std::map<std::string, bool>;

  // The streaks after one more installation. A mouse that read back starts
  // again; one the installation did not see has gone and is forgotten.
  ReadBackStreaks after(const Installation& installation) const;
  // The mice whose last kWarnAfter installations did not read back, by name.
  std::vector<std::string> notApplied() const;

 private:
  // Only mice not in place, each at most kWarnAfter: bounded by the mice
  // connected.
  std::map<std::string, int> streaks_;
};

}  // namespace tollwick
