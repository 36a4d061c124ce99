/*
 * Builds, once, the set of browsers and document applications: a copy of the other browsers with
 * Safari, its preview build, Office, iWork and Apple's readers and editors added.
 */
#include "input/document_apps.h"

#include "input/browsers.h"

namespace tollwick {

const std::set<std::string, std::less<>>& browsersAndDocumentApps() {
  static const std::set<std::string, std::less<>> apps = [] {
    // A copy, so the other-browsers set stays as it was; names already in it are not added twice.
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
        "com.apple.Preview",
        "com.apple.mail",
        "com.apple.Notes",
        "com.apple.TextEdit",
    });
    return all;
  }();
  return apps;
}

}  // namespace tollwick
