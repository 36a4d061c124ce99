/*
 * Advances per-mouse read-back failure counts by one installation and lists the mice that have
 * reached the warning count.
 */
#include "pointer/read_back_streaks.h"

#include <algorithm>

namespace tollwick {

ReadBackStreaks ReadBackStreaks::after(const Installation& installation) const {
  ReadBackStreaks next;
  for (const auto& [product, inPlace] : installation) {
    if (inPlace) continue;
    auto before = streaks_.find(product);
    const int count = before == streaks_.end() ? 0 : before->second;
    // The cap keeps counts bounded: a first failure gives 1, a second gives 2, and later failures
    // stay at 2.
    next.streaks_[product] = std::min(count + 1, kWarnAfter);
  }
  return next;
}

std::vector<std::string> ReadBackStreaks::notApplied() const {
  std::vector<std::string> products;
  for (const auto& [product, count] : streaks_)
    if (count >= kWarnAfter) products.push_back(product);
  return products;
}

}  // namespace tollwick
