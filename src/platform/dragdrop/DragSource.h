#pragma once

// Dragging our own data out to other applications: a copy-only drag started from a web view's
// window with a recorded button press, offering a file URI (text/uri-list) and/or plain text.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "EventMonitor.h"
#include "Geometry.h"

namespace brindlet {

class WebView;

struct DragOffer {
  std::optional<std::string> fileURI;
  std::optional<std::string> text;
};

// The image under the pointer: the note's thumbnail (a PNG data URI) scaled into `size`,
// centred on the pointer; without one, a plain document symbol of that size. The thumbnail,
// not the note's file: a drag starts at once, and a large picture would take long to decode.
struct DragPicture {
  std::optional<std::string> thumbnailDataURI;
  Size size;
};

class DragSession {
 public:
  // Nothing when the view has no window or the drag could not start. `ended` runs once, on the
  // main loop, when the drag ends (dropped, refused or cancelled); never after destruction.
  static std::unique_ptr<DragSession> begin(WebView& source, const LocalEvent& press,
                                            DragOffer offer, const DragPicture& picture,
                                            std::function<void()> ended);
  DragSession(const DragSession&) = delete;
  DragSession& operator=(const DragSession&) = delete;
  ~DragSession();

 private:
  struct Impl;
  explicit DragSession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
