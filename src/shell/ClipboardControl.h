#pragma once

// What other concerns ask of the clipboard (ClipboardNotes does it).

#include <string>

namespace brindlet {

class Pasteboard;

class ClipboardControl {
 public:
  virtual ~ClipboardControl() = default;
  // The private pasteboard in testing mode, else the desktop's clipboard.
  virtual Pasteboard& pasteboard() = 0;
  // After each write of our own, so the intake never collects our own output.
  virtual void noteOwnWrite() = 0;
  // Our own text on the pasteboard (a collected selection, a copied text).
  virtual void writeText(const std::string& text) = 0;
  // Creates the intake once, then starts or stops it as the preferences say.
  virtual void configureClipboardIntake() = 0;
};

}  // namespace brindlet
