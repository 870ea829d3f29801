#pragma once

// A pasteboard: the desktop's clipboard, or a private one of this process. The change count
// goes up with every change of the contents. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace brindlet {

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  // Empties the pasteboard and makes it ours.
  virtual void clearContents() = 0;
  // Add to what the last clear started.
  virtual void writeText(const std::string& text) = 0;
  // Offered as PNG, and as TIFF made from the PNG when a reader asks for that.
  virtual void writePNG(std::vector<std::uint8_t> png) = 0;
  virtual long changeCount() const = 0;
};

}  // namespace brindlet
