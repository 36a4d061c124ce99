/*
 * Looks up whether an application zooms with Command keys, using a constant set built once on
 * first use.
 */
#include "input/zoom_apps.h"

#include "input/document_apps.h"

namespace tollwick {

namespace {

const std::set<std::string, std::less<>>& appsZoomingWithCommandKeys() {
  static const std::set<std::string, std::less<>> apps = [] {
    // Every browser and document application from browsersAndDocumentApps(), plus Finder.
    auto all = browsersAndDocumentApps();
    all.insert("com.apple.finder");
    return all;
  }();
  return apps;
}

}  // namespace

bool zoomsWithCommandKeys(std::string_view bundleId) {
  // The transparent comparator lets the string_view be looked up without a copy.
  return appsZoomingWithCommandKeys().contains(bundleId);
}

}  // namespace tollwick
