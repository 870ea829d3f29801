#pragma once

// The fan's panel and the web view of its page, for those who send to the page or place a window
// against the panel (Fan has them). None before the panel is built.

namespace brindlet {

class NotePanel;
class WebView;

class FanViews {
 public:
  virtual ~FanViews() = default;
  virtual NotePanel* panel() const = 0;
  virtual WebView* view() const = 0;
};

}  // namespace brindlet
