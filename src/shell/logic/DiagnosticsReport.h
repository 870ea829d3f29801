#pragma once

// The start-up diagnostics file: what the application found about itself and its status icon
// one second after launch, as sorted, pretty-printed JSON.

#include <optional>
#include <string>

#include "Geometry.h"

namespace brindlet {

struct StartupDiagnostics {
  std::string bundle;   // the folder of the program
  std::string version;  // the release, e.g. "1.1.5"
  std::string build;    // the build number
  bool brandIconLoaded = false;
  bool statusVisible = false;
  bool statusWindowVisible = false;
  std::optional<Rect> statusFrame;  // the icon's window, in global coordinates
  bool statusImageLoaded = false;
  bool statusOnScreen = false;
};

// "{{x, y}, {width, height}}".
std::string rectString(const Rect& rect);

// Nine keys in sorted order, two-space indentation, " : " between key and value, and every
// "/" written as "\/".
std::string diagnosticsJson(const StartupDiagnostics& diagnostics);

}  // namespace brindlet
