/*
 * Collects facts about the bundle, the version and the tray icon, and writes them as JSON to the
 * path given. Gathering runs inside the same try block as writing, so a failure in either is
 * reported on standard error and does not reach the caller.
 */
#include "StartupDiagnosticsFile.h"

#include <cstdio>
#include <exception>

#include "AppError.h"
#include "AppPaths.h"
#include "DiagnosticsReport.h"
#include "FileContents.h"
#include "Screens.h"
#include "StatusItem.h"
#include "Version.h"

namespace brindlet {
namespace {

StartupDiagnostics gather(const StatusItem* status) {
  StartupDiagnostics d;
  d.bundle = resourcesDirectory().parent_path().string();
  d.version = currentVersion();
  d.build = std::string(BRINDLET_BUILD_NUMBER);
  d.brandIconLoaded = brandIcon().has_value();
  // Without a status item, the status fields keep their defaults.
  if (status == nullptr) {
    return d;
  }
  d.statusVisible = status->isVisible();
  d.statusImageLoaded = status->hasImage();
  // The icon has a window on the screen only while a tray embeds it.
  d.statusWindowVisible = status->isVisible() && status->isEmbedded();
  d.statusFrame = status->frame();
  if (d.statusFrame) {
    for (const Screen& screen : Screens::all()) {
      // Overlapping one screen is enough: an icon from x 1910 to 1934 still counts on a screen
      // that ends at 1920.
      if (screen.frame.intersects(*d.statusFrame)) {
        d.statusOnScreen = true;
        break;
      }
    }
  }
  return d;
}

}  // namespace

void writeStartupDiagnosticsFile(const std::optional<std::string>& path, const StatusItem* status) {
  if (!path) {
    return;
  }
  try {
    writeFileAtomically(*path, diagnosticsJson(gather(status)), 0644);
  } catch (const std::exception& error) {
    // The cast gives null for other exceptions, which then fall back to what().
    const auto* appError = dynamic_cast<const AppError*>(&error);
    const std::string rendering = appError != nullptr ? appError->debugDescription() : error.what();
    std::fprintf(stderr, "Brindlet diagnostics: %s\n", rendering.c_str());
    std::fflush(stderr);
  }
}

}  // namespace brindlet
