#pragma once

// Tells every ready page the shell's state, and a page the preferences (StatePush does).

#include <string>

namespace brindlet {

class WebView;

class PagePush {
 public:
  virtual ~PagePush() = default;
  // A note's contents travel only the first time a view sees it.
  virtual void state(bool focus) = 0;
  // Nothing is sent before the view reported ready.
  virtual void sendPreferences(WebView* view) = 0;
  // The note's contents travel again with the next push (it was edited).
  virtual void forgetSentItem(const std::string& id) = 0;
  // Thumbnails are made again for the next push (the notes were cleared).
  virtual void clearPreviews() = 0;
};

}  // namespace brindlet
