#pragma once

// The drag pasteboard's change count: how many times another client (or we) took ownership of
// XdndSelection, which every drag-and-drop source does when a drag starts. Releases (owner None)
// do not count. Read on our private connection, so the count is current as of the last event
// the main loop dispatched.

#include <functional>
#include <memory>

namespace brindlet {

class PrivateXConnection;

class DragPasteboard {
 public:
  // Without XFixes the count stays 0.
  explicit DragPasteboard(std::shared_ptr<PrivateXConnection> connection);
  DragPasteboard(const DragPasteboard&) = delete;
  DragPasteboard& operator=(const DragPasteboard&) = delete;
  ~DragPasteboard();

  long changeCount() const;
  // Called on the main thread each time the count grows.
  void setOnChange(std::function<void()> onChange);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
