#pragma once

// The application delegate's own steps that other concerns ask for (AppDelegate does them).

namespace brindlet {

class ApplicationSteps {
 public:
  virtual ~ApplicationSteps() = default;
  // The login item follows the saved setting.
  virtual void applyLaunchAtLogin(bool enabled) = 0;
  // Whether our windows show in the taskbar.
  virtual void applyDockVisibility(bool visible) = 0;
  // Ends the application through its shut-down steps.
  virtual void terminate() = 0;
  // The fan's page reported ready (the self-check launcher listens).
  virtual void fanPageReady() = 0;
};

}  // namespace brindlet
