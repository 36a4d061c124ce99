/*
 * Tells whether a bundle identifier is in the shared browsers-and-document-apps set.
 */
#include "input/autoscroll_apps.h"

#include "input/document_apps.h"

namespace tollwick {

bool autoscrollsIn(std::string_view bundleId) {
  return browsersAndDocumentApps().contains(bundleId);
}

}  // namespace tollwick
