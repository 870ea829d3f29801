#pragma once

// The desktop read from the X server: GDK's monitors and our private connection. One pointer
// query serves everything asked in one turn of the main loop, and the screens are read again
// only when the monitors or a work area change; the cache is cleared before any observer hears
// of the change.

#include <memory>
#include <optional>
#include <vector>

#include "Desktop.h"
#include "MainQueue.h"
#include "Screens.h"

namespace brindlet {

class PrivateXConnection;

class X11Desktop : public Desktop {
 public:
  X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;
  ~X11Desktop() override;

  Point mouseLocation() override;
  unsigned pressedMouseButtons() override;
  std::vector<Screen> screens() override;
  std::optional<Screen> mainScreen() override;
  std::optional<unsigned long> activeWindow() override;
  std::optional<ApplicationIdentity> frontmostApplication() override;
  bool otherApplicationFillsScreen(const Rect& screenFrame) override;
  double now() override;
  Observation observeScreenChanges(std::function<void()> onChange) override;

  // Opens our private connection; without one the frontmost window is never known.
  void openConnection();
  // Our private connection (raw pointer events, the drag pasteboard), when it opened.
  const std::shared_ptr<PrivateXConnection>& connection() const { return connection_; }

 private:
  struct PointerSample {
    Point location;
    unsigned buttons = 0;
  };
  PointerSample sample();
  const std::vector<Screen>& cachedScreens();
  void followScreenChanges();

  std::shared_ptr<PrivateXConnection> connection_;
  std::optional<PointerSample> sample_;
  ScheduledWork forgetSample_;
  std::optional<std::vector<Screen>> screens_;
  std::optional<Screen> mainScreen_;
  ScreenChangeSubscription screenChanges_;
  ScreenObservers observers_;
};

}  // namespace brindlet
