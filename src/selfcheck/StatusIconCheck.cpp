#include "StatusIconCheck.h"

#include <cmath>
#include <optional>

#include "AppPreferences.h"
#include "CheckRun.h"
#include "PassList.h"
#include "Pasteboard.h"
#include "PreferencesStore.h"
#include "ShellDoor.h"
#include "StatusIconRendering.h"
#include "StatusItem.h"
#include "StoreError.h"
#include "SymbolPixels.h"
#include "TrayAppearance.h"

namespace brindlet {
namespace {

struct Appearance {
  const char* name;
  bool dark;
};

std::string stateLabel(const Appearance& appearance, bool collect, bool pinned) {
  return std::string(appearance.name) + ", collection " + (collect ? "true" : "false") +
         ", pinned " + (pinned ? "true" : "false");
}

std::string renderingName(const Appearance& appearance, bool collect, bool pinned) {
  return std::string(appearance.name) + (collect ? "-on" : "-off") +
         (pinned ? "-pinned" : "-unpinned") + ".png";
}

// Dimming as the tray shows it: the ink's contrast with the cell, at full strength or at 0.45.
bool dimmedAsCollectionSays(const Bitmap& cell, const Ink& ink, bool collect) {
  const Bitmap::Colour background = cellBackground(cell);
  const double full = std::abs(luminance(ink) - luminance(background));
  const double shown = std::abs(measureInk(cell, background).contrast);
  return std::abs(shown - (collect ? 1.0 : 0.45) * full) <= 0.06;
}

// Ink stands out from our cell as much as from the reference icon's, and the light way round:
// dark ink on a light cell, light ink on a dark one.
bool inkMatchesReference(const Bitmap& cell, const Bitmap& reference, bool dark) {
  const Bitmap::Colour background = cellBackground(cell);
  const InkMeasure ours = measureInk(cell, background);
  const InkMeasure standard = measureInk(reference, cellBackground(reference));
  const bool darkCell = luminance(background) < 0.5;
  return ours.inkPixels >= 4 && std::abs(ours.contrast - standard.contrast) < 0.08 &&
         darkCell == dark && (ours.contrast > 0) == dark;
}

// Pixels that the pinned symbol makes more opaque all lie in the marker area at the bottom
// right, and there is at least one.
bool pinChangesOnlyTheMarker(const Bitmap& unpinned, const Bitmap& pinned, double w, double h) {
  bool changed = false;
  for (int y = 0; y < pinned.height; ++y) {
    for (int x = 0; x < pinned.width; ++x) {
      if (pinned.at(x, y).alpha - unpinned.at(x, y).alpha <= 0.01) {
        continue;
      }
      changed = true;
      const double xPt = w * (x + 0.5) / pinned.width;
      const double yPt = h * (y + 0.5) / pinned.height;
      if (!(w - 4.5 <= xPt && xPt <= w - 0.5 && yPt >= h - 3.5)) {
        return false;
      }
    }
  }
  return changed;
}

// A tray embeds a new icon asynchronously; give it a moment before the first rendering.
Task<> waitForEmbedding(const ReferenceStatusItem& reference) {
  for (int tries = 0; tries < 40 && !reference.isEmbedded(); ++tries) {
    co_await sleepFor(0.05);
  }
}

bool lightInk(const Ink& ink) {
  return luminance(ink) > 0.5;
}

// The dark menu bar: our appearance and the tray's. The tray answers by publishing a foreground
// for its new cells; wait for that answer (a tray that cannot switch gives none), then for our
// symbol to be drawn in the ink it asks for.
Task<> takeAppearance(bool dark, const StatusItem& button) {
  setPrefersDarkAppearance(dark);
  requestTrayAppearance(dark);
  for (int tries = 0; tries < 60; ++tries) {
    const auto foreground = trayForeground();
    if (!foreground || lightInk(*foreground) == dark) {
      break;
    }
    co_await sleepFor(0.05);
  }
  for (int tries = 0; tries < 40 && button.ink() != currentTemplateInk(); ++tries) {
    co_await sleepFor(0.05);
  }
}

// Pinning as the user pins: a closed fan opens first; collapsing is the only unpin.
void pinFan(FanControl& fan, bool pinned) {
  if (pinned) {
    fan.pinNotes();
  } else {
    fan.collapse();
  }
}

}  // namespace

void checkStatusIcon(ShellDoor& app) {
  const auto folder = app.argument("--status-icon-check");
  if (!folder || app.views().statusItem() == nullptr) {
    return;
  }
  runCheck(app, statusIconCheck(app, *folder));
}

Task<> statusIconCheck(ShellDoor& app, std::string path) {
  const auto folder = createOutputFolder(path);
  PassList passes;
  const StatusItem& button = *app.views().statusItem();
  PreferencesStore& store = app.stores().preferences();
  const AppPreferences savedPreferences = store.value();
  const auto general = makeGeneralPasteboard();
  const long generalCount = general->changeCount();
  const bool savedDark = prefersDarkAppearance();
  const auto savedForeground = trayForeground();

  ReferenceStatusItem reference;
  co_await waitForEmbedding(reference);

  for (const Appearance& appearance : {Appearance{"light", false}, Appearance{"dark", true}}) {
    co_await takeAppearance(appearance.dark, button);
    for (bool collect : {true, false}) {
      for (bool pinned : {false, true}) {
        AppPreferences value = store.value();
        value.collectImages = collect;
        store.save(value);
        pinFan(app.fan(), pinned);
        app.trayControl().updateStatusIndicator();
        reference.setAlpha(button.alpha());
        co_await sleepFor(0.08);

        const auto rendered = renderStatusItem(button);
        const auto referenceRendered = reference.render();
        if (!rendered || !referenceRendered) {
          throw StoreError::invalidImage();
        }
        const std::string label = stateLabel(appearance, collect, pinned);
        const auto image = statusItemImage(button);
        const int size = statusItemIconSize(button);
        const Ink ink = currentTemplateInk();
        // The tray tints the template: symbol and dot carry its ink and nothing of ours.
        passes.check(image && carriesOnlyInk(*image, ink),
                     label + ": AppKit owns symbol and dot tint");
        passes.check(image && image->width == size && image->height == size,
                     label + ": the 17 by 15 pt symbol is not shrunk by the full-button mask");
        passes.check(button.isVisible() && dimmedAsCollectionSays(*rendered, ink, collect),
                     label + ": collection dims without disabling menu actions");
        passes.check(inkMatchesReference(*rendered, *referenceRendered, appearance.dark),
                     label + ": rendered symbol matches a standard untinted status item");
        const auto png = rendered->png();
        if (!png) {
          throw StoreError::invalidImage();
        }
        writeSnapshotFile(folder / renderingName(appearance, collect, pinned), *png);
      }
    }
  }

  const int size = statusItemIconSize(button);
  passes.check(
      pinChangesOnlyTheMarker(menuBarSymbol(size, false), menuBarSymbol(size, true), size, size),
      "Pinning changes only the bottom-right 3 px marker in the shared alpha mask");
  passes.check(general->changeCount() == generalCount,
               "Status appearance checks leave the user's clipboard unchanged");

  setPrefersDarkAppearance(savedDark);
  if (savedForeground) {
    requestTrayAppearance(lightInk(*savedForeground));
  }
  pinFan(app.fan(), false);
  store.save(savedPreferences);
  app.trayControl().updateStatusIndicator();

  writeReport(folder / "checks.txt", passes);
  printCountLine("Status icon checks passed: ", passes.count());
  app.terminate();
}

}  // namespace brindlet
