// Tollwick's fonts and colours as AppKit's. Main thread: semantic colours
// resolve under the appearance of the view being drawn.
#pragma once

#include <AppKit/AppKit.h>

#include "platform/ui.h"

namespace tollwick::platform::macos {

inline NSFont* fontFor(const Font& font) {
  switch (font.kind) {
    case FontKind::boldSystem:
      return [NSFont boldSystemFontOfSize:font.size];
    case FontKind::menu:
      return [NSFont menuFontOfSize:font.size];
    case FontKind::system:
      break;
  }
  return [NSFont systemFontOfSize:font.size];
}

// Nil for the menu's background, which the menu draws as its own material.
inline NSColor* roleColor(ColorRole role) {
  switch (role) {
    case ColorRole::label:
      return NSColor.labelColor;
    case ColorRole::secondaryLabel:
      return NSColor.secondaryLabelColor;
    case ColorRole::tertiaryLabel:
      return NSColor.tertiaryLabelColor;
    case ColorRole::quaternaryLabel:
      return NSColor.quaternaryLabelColor;
    case ColorRole::disabledControlText:
      return NSColor.disabledControlTextColor;
    case ColorRole::controlAccent:
      return NSColor.controlAccentColor;
    case ColorRole::controlBackground:
      return NSColor.controlBackgroundColor;
    case ColorRole::windowBackground:
      return NSColor.windowBackgroundColor;
    case ColorRole::menuBackground:
      return nil;
    case ColorRole::selectedMenuItem:
      return NSColor.selectedContentBackgroundColor;
    case ColorRole::separator:
      return NSColor.separatorColor;
  }
  return nil;
}

// The opacity fades what the role resolves to: it multiplies the role's own
// alpha, so a faint role never comes out stronger. Nil: draw nothing.
inline NSColor* colorFor(const Color& color) {
  if (!color.role)
    return [NSColor colorWithSRGBRed:color.value.red
                               green:color.value.green
                                blue:color.value.blue
                               alpha:color.value.alpha * color.alpha];
  NSColor* base = roleColor(*color.role);
  if (!base || color.alpha == 1) return base;
  return [base colorWithAlphaComponent:base.alphaComponent * color.alpha];
}

}  // namespace tollwick::platform::macos
