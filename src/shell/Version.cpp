/*
 * Supplies the version text, a screen's id and the brand image's path, with fallbacks.
 */
#include "Version.h"

#include "AppPaths.h"

namespace brindlet {

std::string currentVersion() {
#ifdef BRINDLET_VERSION
  return BRINDLET_VERSION;
#else
  return "1.1.5";
#endif
}

std::string displayID(const std::optional<Screen>& screen) {
  if (!screen || screen->displayID.empty()) {
    return "main";
  }
  return screen->displayID;
}

std::optional<std::filesystem::path> brandIcon() {
  auto icon = resourcesDirectory() / "BrandIcon.png";
  // With an error code passed in, a failed file check gives null instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(icon, error)) {
    return std::nullopt;
  }
  return icon;
}

}  // namespace brindlet
