#pragma once

// Read-outs of the shell's windows and pages, for whoever drives the running shell from outside
// its concerns (ShellWindows asks each window's owner).

#include <cstddef>
#include <optional>
#include <string>

#include "FloatSession.h"
#include "Geometry.h"

namespace brindlet {

class NotePanel;
class StatusItem;
class WebView;

class ShellViews {
 public:
  virtual ~ShellViews() = default;

  virtual NotePanel* fanPanel() const = 0;
  virtual WebView* fanView() const = 0;
  virtual NotePanel* trayPanel() const = 0;
  virtual WebView* trayView() const = 0;
  virtual const StatusItem* statusItem() const = 0;

  virtual NotePanel* settingsPanel() const = 0;
  virtual WebView* settingsView() const = 0;
  virtual std::optional<Rect> settingsFrame() const = 0;
  // The visible frame of the screen the settings window stands on.
  virtual std::optional<Rect> settingsScreenVisibleFrame() const = 0;
  virtual double settingsClipRadius() const = 0;
  virtual double settingsMaterialMaskRadius() const = 0;

  // The blur behind the fan's cards.
  virtual std::size_t materialViewCount() const = 0;
  virtual std::optional<Rect> materialFrame(const std::string& id) const = 0;
  // The floating window of a note, while it is open.
  virtual const FloatSession* floatSession(const std::string& id) const = 0;

  // The page in this view reported ready.
  virtual bool isReady(const WebView& view) const = 0;
};

}  // namespace brindlet
