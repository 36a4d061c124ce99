// The Platform bundle on the native services. Main thread: made before the
// application runs and kept until the process ends; each service is owned
// here, the bundle holds references to them.
#include "platform/macos/platform.h"

#include "platform/macos/application.h"
#include "platform/macos/defaults.h"
#include "platform/macos/events.h"
#include "platform/macos/files.h"
#include "platform/macos/hid.h"
#include "platform/macos/log.h"
#include "platform/macos/panel.h"
#include "platform/macos/runtime.h"
#include "platform/macos/system_info.h"
#include "platform/macos/text_input.h"
#include "platform/macos/ui.h"
#include "platform/macos/workspace.h"

namespace tollwick::platform::macos {

// The application object comes first: AppKit's shared application must
// exist before any status item, panel or observer is made.
struct NativePlatform::Services {
  std::unique_ptr<Application> application = makeApplication();
  std::unique_ptr<Clock> clock = makeClock();
  std::unique_ptr<MainQueue> mainQueue = makeMainQueue();
  std::unique_ptr<Threads> threads = makeThreads();
  std::unique_ptr<Signals> signals = makeSignals();
  std::unique_ptr<LogService> log = makeLogService();
  std::unique_ptr<EventServices> events = makeEventServices();
  std::unique_ptr<TextInput> textInput = makeTextInput();
  std::unique_ptr<HidServices> hid = makeHidServices();
  std::unique_ptr<Workspace> workspace = makeWorkspace();
  std::unique_ptr<NotificationCenter> distributedCenter = makeDistributedCenter();
  std::unique_ptr<AppleEvents> appleEvents = makeAppleEvents();
  std::unique_ptr<UserDefaults> defaults = makeUserDefaults();
  std::unique_ptr<Preferences> preferences = makePreferences();
  std::unique_ptr<Bundle> bundle = makeBundle();
  std::unique_ptr<LoginItems> loginItems = makeLoginItems();
  std::unique_ptr<SystemInfo> system = makeSystemInfo();
  std::unique_ptr<StatusBar> statusBar = makeStatusBar();
  std::unique_ptr<Files> files = makeFiles();
  std::unique_ptr<Panels> panels = makePanels();
};

NativePlatform::NativePlatform()
    : services_(std::make_unique<Services>()),
      platform_(std::make_unique<Platform>(Platform{
          *services_->clock,
          *services_->mainQueue,
          *services_->threads,
          *services_->signals,
          *services_->log,
          *services_->events,
          *services_->textInput,
          *services_->hid,
          *services_->application,
          *services_->workspace,
          *services_->distributedCenter,
          *services_->appleEvents,
          *services_->defaults,
          *services_->preferences,
          *services_->bundle,
          *services_->loginItems,
          *services_->system,
          *services_->statusBar,
          *services_->files,
          *services_->panels,
      })) {}

NativePlatform::~NativePlatform() = default;

}  // namespace tollwick::platform::macos
