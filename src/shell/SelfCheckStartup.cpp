// What start-up does for the self-checks: the diagnostics file, the watchdog of testing mode,
// the seed notes and the launcher.

#include "AppDelegate.h"
#include "SeedNotes.h"
#include "StartupDiagnosticsFile.h"
#include "StoreError.h"
#include "Version.h"

namespace brindlet {

void AppDelegate::writeStartupDiagnostics() {
  writeStartupDiagnosticsFile(argument("--startup-diagnostics"), shell_->tray.statusItem());
}

// Fires once, 15 s after start-up; the handle only goes with the delegate, which lives as long
// as the process.
void AppDelegate::startupWatchdog() {
  watchdogWork_ = MainQueue::asyncAfter(15.0, [this] {
    if (!selfChecks_.smokeStarted()) {
      fatal(StoreError::invalidConfiguration("Offline interface did not initialize"));
    }
  });
}

void AppDelegate::seed() {
  seedNotes(shell_->stores->notes(), argument("--smoke-image"),
            [this] { return displayID(shell_->fan.activeScreen()); });
}

}  // namespace brindlet
