#include "StatusIconCheck.h"

#include <cmath>
#include <optional>

#include "AppDelegate.h"
#include "AppPreferences.h"
#include "CheckRun.h"
#include "PassList.h"
#include "Pasteboard.h"
#include "PreferencesStore.h"
#include "StatusIconRendering.h"
#include "StatusItem.h"
#include "StoreError.h"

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

// The largest mean of red, green and blue among the pixels that are nearly opaque.
double brightestInk(const Bitmap& bitmap) {
  double brightest = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const Bitmap::Colour colour = bitmap.at(x, y);
      if (colour.alpha > 0.9) {
        brightest = std::max(brightest, (colour.red + colour.green + colour.blue) / 3);
      }
    }
  }
  return brightest;
}

// A template symbol has one ink, which the tray shows as it is: every visible pixel is black
// and only its alpha varies.
bool isUntintedTemplate(const std::optional<Bitmap>& image) {
  if (!image || image->width == 0) {
    return false;
  }
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const Bitmap::Colour colour = image->at(x, y);
      if (colour.alpha > 0 && (colour.red != 0 || colour.green != 0 || colour.blue != 0)) {
        return false;
      }
    }
  }
  return true;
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

}  // namespace

void checkStatusIcon(AppDelegate& app) {
  app.selfChecks().setSmokeStarted();
  const auto folder = app.argument("--status-icon-check");
  if (!folder || app.tray().statusItem() == nullptr) {
    return;
  }
  runCheck(app, statusIconCheck(app, *folder));
}

Task<> statusIconCheck(AppDelegate& app, std::string path) {
  const auto folder = createOutputFolder(path);
  PassList passes;
  const StatusItem& button = *app.tray().statusItem();
  PreferencesStore* store = app.stores().preferences();
  if (store == nullptr) {
    throw StoreError::invalidConfiguration("No preferences");
  }
  const AppPreferences savedPreferences = store->value();
  const auto general = makeGeneralPasteboard();
  const long generalCount = general->changeCount();
  const bool savedDark = prefersDarkAppearance();

  ReferenceStatusItem reference;
  co_await waitForEmbedding(reference);

  for (const Appearance& appearance : {Appearance{"light", false}, Appearance{"dark", true}}) {
    setPrefersDarkAppearance(appearance.dark);
    for (bool collect : {true, false}) {
      for (bool pinned : {false, true}) {
        AppPreferences value = store->value();
        value.collectImages = collect;
        store->save(value);
        app.fan().setPinned(pinned);
        app.tray().updateStatusIndicator();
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
        passes.check(isUntintedTemplate(image), label + ": AppKit owns symbol and dot tint");
        passes.check(image && image->width == size && image->height == size,
                     label + ": the 17 by 15 pt symbol is not shrunk by the full-button mask");
        passes.check(button.isVisible() && button.alpha() == (collect ? 1.0 : 0.45),
                     label + ": collection dims without disabling menu actions");
        passes.check(std::abs(brightestInk(*rendered) - brightestInk(*referenceRendered)) < 0.08,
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
  app.fan().setPinned(false);
  store->save(savedPreferences);
  app.tray().updateStatusIndicator();

  writeReport(folder / "checks.txt", passes);
  printCountLine("Status icon checks passed: ", passes.count());
  app.terminate();
}

}  // namespace brindlet
