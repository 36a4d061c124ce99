// Tollwick --self-check: answers, one line each, the questions the agent's
// life on this system depends on, and puts back whatever it changes (a
// device's curves). Main thread; runs to completion synchronously.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace tollwick {

struct SelfCheckReport {
  // "ok", "FAIL" or "skipped", then the question and its answer.
  std::vector<std::string> lines;
  // False when something the agent needs fails; a question that needs a
  // permission this process lacks is skipped, not failed.
  bool passed = true;
};

// Whether a bundle path names an application installed in an Applications
// folder (/Applications, ~/Applications), where the system finds it as a
// login item; a pure function of the path.
bool installedInApplicationsFolder(const std::string& bundlePath);

class SelfCheck {
 public:
  explicit SelfCheck(platform::Platform& os) : os_(os) {}
  SelfCheckReport run();

 private:
  // Whether a client of this kind can be made and a curve written to every
  // pointing device reads back; true when the agent could use it.
  // One client type's answer, written once every type has answered.
  struct ClientAnswer {
    std::string name;
    const char* status = "ok";
    std::string text;
    std::string restoredNote;  // whether the devices' own curves are back
    bool made = false;         // the system gave the client
    bool installs = false;     // a curve read back on every pointing device
    bool keptNone = false;     // no curve read back on any
    bool untried = false;      // no pointing device to write to
  };
  ClientAnswer askClient(const std::string& name, platform::HidEventSystemClient* client);
  void eventTap(SelfCheckReport& report);
  void inputMonitoring(SelfCheckReport& report);
  void brackets(SelfCheckReport& report);
  void loginItem(SelfCheckReport& report);
  void globalPreferences(SelfCheckReport& report);

  platform::Platform& os_;
};

}  // namespace tollwick
