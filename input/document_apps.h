// The browsers (Safari among them) and the applications that show long
// documents: Office, iWork, Mail, Notes, Preview and TextEdit, by bundle
// identifier. Both the zoom and the autoscroll tables start from it. A
// constant set, built once on first use (thread-safe).
#pragma once

#include <functional>
#include <set>
#include <string>

namespace tollwick {

const std::set<std::string, std::less<>>& browsersAndDocumentApps();

}  // namespace tollwick
