#pragma once

// What the state push and the self-checks ask of the floating notes (Floats does it).

#include <string>

namespace brindlet {

class FloatsControl {
 public:
  virtual ~FloatsControl() = default;
  // The open floats take the latest notes and appearance.
  virtual void syncFloats() = 0;
  // A note torn off into its floating window, and the window closed again.
  virtual void openFloat(const std::string& id) = 0;
  virtual void closeFloat(const std::string& id) = 0;
};

}  // namespace brindlet
