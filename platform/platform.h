// Every OS service the agent uses, as one bundle of references handed to the
// agent's long-lived objects at construction. The implementation owns them.
#pragma once

#include "platform/application.h"
#include "platform/defaults.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/hid.h"
#include "platform/log.h"
#include "platform/panel.h"
#include "platform/runtime.h"
#include "platform/system_info.h"
#include "platform/text_input.h"
#include "platform/ui.h"
#include "platform/workspace.h"

namespace tollwick::platform {

struct Platform {
  Clock& clock;
  MainQueue& mainQueue;
  Threads& threads;
  Signals& signals;
  LogService& log;
  EventServices& events;
  TextInput& textInput;
  HidServices& hid;
  Application& application;
  Workspace& workspace;
  NotificationCenter& distributedCenter;
  AppleEvents& appleEvents;
  UserDefaults& defaults;
  Preferences& preferences;
  Bundle& bundle;
  LoginItems& loginItems;
  SystemInfo& system;
  StatusBar& statusBar;
  Files& files;
  Panels& panels;
};

}  // namespace tollwick::platform
