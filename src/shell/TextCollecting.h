#pragma once

// What other concerns ask of the text collection (TextCollection does it).

namespace brindlet {

class TextCollecting {
 public:
  virtual ~TextCollecting() = default;
  // The text shortcut: the selected text of the frontmost application becomes a note.
  virtual void collectSelectedText() = 0;
};

}  // namespace brindlet
