#pragma once

// Selected text from any application becoming a note: the capture, the note it makes and the
// errors it reports.

#include <memory>
#include <string>

#include "TextCollecting.h"

namespace brindlet {

class Arrival;
class Bridge;
class ClipboardControl;
class FanControl;
class FanViews;
class Presentation;
class SelectedTextCapture;
class SessionStore;

class TextCollection : public TextCollecting {
 public:
  // A kept text goes on `clipboard` as our own write (only stored here).
  TextCollection(SessionStore& notes, FanControl& fan, const FanViews& fanViews, Arrival& arrival,
                 Bridge& bridge, const Presentation& presentation, ClipboardControl& clipboard);
  TextCollection(const TextCollection&) = delete;
  TextCollection& operator=(const TextCollection&) = delete;
  ~TextCollection() override;

  void collectSelectedText() override;
  // Checks, stores and reports by itself.
  void pinSelection(const std::string& text);
  // The fan peeks so the error has somewhere to appear.
  void selectionError(const std::string& message);

 private:
  SessionStore& notes_;
  FanControl& fan_;
  const FanViews& fanViews_;
  Arrival& arrival_;
  Bridge& bridge_;
  const Presentation& presentation_;
  ClipboardControl& clipboard_;
  // Made on the first press: the accessibility listener costs nothing until then.
  std::unique_ptr<SelectedTextCapture> capture_;
};

}  // namespace brindlet
