#pragma once

// The desktop read from the X server: GDK's monitors and our private connection.

#include <memory>

#include "Desktop.h"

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
  bool otherApplicationFillsScreen(const Rect& screenFrame) override;
  double now() override;

  // Opens our private connection; without one the frontmost window is never known.
  void openConnection();
  // Our private connection (raw pointer events, the drag pasteboard), when it opened.
  const std::shared_ptr<PrivateXConnection>& connection() const { return connection_; }

 private:
  std::shared_ptr<PrivateXConnection> connection_;
};

}  // namespace brindlet
