// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only the usage pages and usages Tollwick names, with the values of the HID
// usage tables as Apple documents them.
// SDK: macOS 14 (arm64). Compared with the text of Apple's open-source
// IOHIDFamily IOHIDUsageTables.h: the Button and Digitizer pages and the
// Generic Desktop usages agree (plain anonymous enums there too). The
// Generic Desktop page value and the digitizer's TouchPad usage were not in
// the part read.
#pragma once

enum {
  kHIDPage_GenericDesktop = 0x01,
  kHIDPage_Button = 0x09,
  kHIDPage_Digitizer = 0x0D,
};

enum {
  kHIDUsage_GD_Pointer = 0x01,
  kHIDUsage_GD_Mouse = 0x02,
  kHIDUsage_GD_Keyboard = 0x06,
  kHIDUsage_GD_X = 0x30,
  kHIDUsage_GD_Y = 0x31,
  kHIDUsage_GD_Wheel = 0x38,
};

enum {
  kHIDUsage_Dig_TouchPad = 0x05,
};
