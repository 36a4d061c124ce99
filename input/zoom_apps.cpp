#include "input/zoom_apps.h"

#include <functional>
#include <set>
#include <string>

namespace tollwick {

namespace {

const std::set<std::string, std::less<>>& appsZoomingWithCommandKeys() {
  static const std::set<std::string, std::less<>> apps = {
      // Browsers.
      "com.apple.Safari",
      "com.apple.SafariTechnologyPreview",
      "com.google.Chrome",
      "com.google.Chrome.canary",
      "org.chromium.Chromium",
      "com.microsoft.edgemac",
      "com.brave.Browser",
      "com.vivaldi.Vivaldi",
      "com.operasoftware.Opera",
      "company.thebrowser.Browser",
      "org.mozilla.firefox",
      "org.mozilla.firefoxdeveloperedition",
      "app.zen-browser.zen",
      // Office.
      "com.microsoft.Word",
      "com.microsoft.Excel",
      "com.microsoft.Powerpoint",
      "com.microsoft.Outlook",
      "com.microsoft.onenote.mac",
      // iWork.
      "com.apple.iWork.Pages",
      "com.apple.iWork.Numbers",
      "com.apple.iWork.Keynote",
      // Apple's own viewers and editors.
      "com.apple.Preview",
      "com.apple.finder",
      "com.apple.mail",
      "com.apple.Notes",
      "com.apple.TextEdit",
  };
  return apps;
}

}  // namespace

bool zoomsWithCommandKeys(std::string_view bundleId) {
  return appsZoomingWithCommandKeys().contains(bundleId);
}

}  // namespace tollwick
