#include "input/zoom_apps.h"

#include "input/browsers.h"

namespace tollwick {

namespace {

const std::set<std::string, std::less<>>& appsZoomingWithCommandKeys() {
  static const std::set<std::string, std::less<>> apps = [] {
    auto all = otherBrowsers();
    all.insert({
        "com.apple.Safari",
        "com.apple.SafariTechnologyPreview",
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
    });
    return all;
  }();
  return apps;
}

}  // namespace

bool zoomsWithCommandKeys(std::string_view bundleId) {
  return appsZoomingWithCommandKeys().contains(bundleId);
}

}  // namespace tollwick
