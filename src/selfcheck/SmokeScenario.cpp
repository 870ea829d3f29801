#include "SmokeScenario.h"

#include <algorithm>
#include <array>

#include "PassList.h"
#include "ScenarioPointer.h"
#include "ShellDoor.h"
#include "SmokeAppearance.h"
#include "SmokeFirstView.h"
#include "SmokePopup.h"
#include "SmokePreview.h"
#include "SmokeRecognition.h"
#include "SmokeRun.h"
#include "SmokeSettings.h"

namespace brindlet {
namespace {

constexpr std::array kStretches{
    SmokeStretch{"first view, hover, copy and capacity", smokeFirstView},
    SmokeStretch{"settings window, dismissal, pin and recording", smokeSettingsWindow},
    SmokeStretch{"appearance, locale, conflicts, pin switch and selection",
                 smokeAppearanceAndLocale},
    SmokeStretch{"status popup and peek", smokeStatusPopupAndPeek},
    SmokeStretch{"preview, shortcut collect, edit and float", smokePreviewCollectEditAndFloat},
    SmokeStretch{"recognition, composer and hot keys", smokeRecognitionComposerAndHotKeys},
};

// The report, then quit; with --keep-open the fan stays revealed and pinned instead.
void finish(SmokeRun& run) {
  writeReport(run.folder() / "macos-smoke.txt", run.passes());
  ShellDoor& app = run.app();
  const auto& words = app.words();
  if (std::find(words.begin(), words.end(), "--keep-open") != words.end()) {
    app.fan().reveal(false, false);
    app.fan().pinNotes();
    return;
  }
  app.terminate();
}

}  // namespace

std::span<const SmokeStretch> smokeStretches() {
  return kStretches;
}

Task<> smoke(ShellDoor& app, StandInPointerDesktop* desktop, std::string folder) {
  if (desktop == nullptr) {
    failScenario("The scenario cannot place the pointer: the application reads another desktop");
  }
  SmokeRun run(app, *desktop, createOutputFolder(folder));
  // The pointer is placed before the first stretch so that the fan does not depend on wherever the
  // real one rests.
  placeScenarioPointer(run, ScenarioPoint::keepOpen);
  for (const SmokeStretch& stretch : smokeStretches()) {
    if (stretch.run == nullptr) {
      failScenario(std::string("Scenario stretch not built: ") + stretch.name);
    }
    // Stretches do not overlap: each one starts from the windows, fan and preferences its
    // predecessor left.
    co_await stretch.run(run);
  }
  finish(run);
}

}  // namespace brindlet
