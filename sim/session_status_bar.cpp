/*
 * Simulated status items count clicks and image changes for inspection. symbolImage knows only
 * four symbol names, and makeStatusItem keeps each item it makes in creation order.
 */
#include "sim/session_status_bar.h"

#include <array>
#include <string_view>

namespace tollwick::sim {

void SessionStatusItem::performClick() {
  // A click on a hidden item does nothing: it is neither counted nor passed to the handler.
  if (!visible_) return;
  ++menuOpenings_;
  if (opening_) opening_();
}

std::optional<platform::SymbolImage> SessionStatusBar::symbolImage(const std::string& name,
                                                                   const std::string& description) {
  static constexpr std::array<std::string_view, 4> known{"computermouse", "computermouse.fill",
                                                         "cursorarrow", "cursorarrow.rays"};
  // Any other name gives no image.
  for (auto k : known)
    if (k == name) return platform::SymbolImage{name, description, false};
  return std::nullopt;
}

std::shared_ptr<platform::StatusItem> SessionStatusBar::makeStatusItem(double length) {
  auto item = std::make_shared<SessionStatusItem>(length);
  items_.push_back(item);
  return item;
}

}  // namespace tollwick::sim
