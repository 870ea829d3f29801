#pragma once

// What other concerns ask of the clipboard (ClipboardNotes does it).

#include <cstdint>
#include <string>
#include <vector>

namespace brindlet {

class Pasteboard;

class ClipboardControl {
 public:
  virtual ~ClipboardControl() = default;
  // The pasteboard the run uses (the desktop's clipboard, or a private one). Read it here; our own
  // contents go on it through the writes below.
  virtual Pasteboard& pasteboard() = 0;
  // Our own text or picture in place of what the pasteboard held (a collected selection, a
  // copied note). Each write is marked as ours, so the intake never collects it back.
  void writeText(const std::string& text);
  void writePNG(std::vector<std::uint8_t> png);
  // Creates the intake once, then starts or stops it as the preferences say.
  virtual void configureClipboardIntake() = 0;

 protected:
  // After each write of our own.
  virtual void noteOwnWrite() = 0;
};

}  // namespace brindlet
