#include "input/autoscroll_apps.h"

#include "input/browsers.h"

namespace tollwick {

namespace {

const std::set<std::string, std::less<>>& appsThatAutoscroll() {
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
        // Apple's own readers and editors.
        "com.apple.mail",
        "com.apple.Notes",
        "com.apple.Preview",
        "com.apple.TextEdit",
    });
    return all;
  }();
  return apps;
}

}  // namespace

bool autoscrollsIn(std::string_view bundleId) {
  return appsThatAutoscroll().contains(bundleId);
}

}  // namespace tollwick
