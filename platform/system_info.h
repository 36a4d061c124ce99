// Small read-mostly services: the Apple event being handled, the main bundle,
// the login item, process information, screens and the home folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/value.h"

namespace tollwick::platform {

inline constexpr std::uint32_t fourCharCode(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}
inline constexpr std::uint32_t keyAEPropData = fourCharCode("prdt");
inline constexpr std::uint32_t keyAELaunchedAsLogInItem = fourCharCode("lgit");

class AppleEvent {
 public:
  virtual ~AppleEvent() = default;
  // The enumerated value of a parameter, or none when absent.
  virtual std::optional<std::uint32_t> enumParameter(std::uint32_t keyword) const = 0;
};

class AppleEvents {
 public:
  virtual ~AppleEvents() = default;
  // The Apple event being handled (the launch event during launch), or none.
  virtual std::shared_ptr<AppleEvent> currentAppleEvent() = 0;
};

class Bundle {
 public:
  virtual ~Bundle() = default;
  // A value of the information dictionary, or none.
  virtual std::optional<Value> infoValue(const std::string& key) = 0;
  // The path of the bundle ("/Applications/Tollwick.app").
  virtual std::string bundlePath() = 0;
};

enum class LoginItemStatus : int {
  notRegistered = 0,
  enabled = 1,
  requiresApproval = 2,
  notFound = 3
};

class LoginItems {
 public:
  virtual ~LoginItems() = default;
  virtual LoginItemStatus status() = 0;
  virtual bool registerMainApp() = 0;
  virtual bool unregisterMainApp() = 0;
  virtual void openSystemSettingsLoginItems() = 0;
};

struct ScreenInfo {
  std::string name;
  double width = 0;
  double height = 0;
  double scale = 0;
  // The most frames a second the display shows; 0 where it does not say.
  double framesPerSecond = 0;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // operatingSystemVersionString.
  virtual std::string operatingSystemVersion() = 0;
  virtual std::optional<ScreenInfo> mainScreen() = 0;
  // The user's home folder.
  virtual std::string homeDirectory() = 0;
};

}  // namespace tollwick::platform
