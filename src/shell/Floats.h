#pragma once

// Floating note windows, one per torn-off note, at most eight.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Desktop.h"
#include "EventMonitor.h"
#include "FloatsControl.h"
#include "MainQueue.h"

namespace brindlet {

class Bridge;
class FanControl;
class FanViews;
class NoteTransfer;
class PointerControl;
class ShellState;
class PreviewCache;
class SessionStore;
class WebView;
struct FloatSession;

class Floats : public FloatsControl {
 public:
  // `pointer` (floats are moved from its mouse-downs) is only stored here.
  Floats(Bridge& bridge, const FanControl& fan, const FanViews& fanViews, SessionStore& notes,
         const ShellState& state, PreviewCache& previews, NoteTransfer& transfer, Desktop& desktop,
         PointerControl& pointer);
  Floats(const Floats&) = delete;
  Floats& operator=(const Floats&) = delete;
  ~Floats() override;

  // Throws StoreError unknownItem for a note that does not exist.
  void openFloat(const std::string& id) override;
  void closeFloat(const std::string& id) override;
  void closeAllFloats();
  void moveFloat(const std::string& id);
  void resizeFloat(const std::string& id, double delta);
  void setFloatOpacity(const std::string& id, double opacity);
  void syncFloats() override;
  void sendFloatNote(const std::string& id);
  // The note whose floating window shows this very view.
  std::optional<std::string> floatID(const WebView& view) const;
  // The local monitor's mouse-downs and -ups, for window drags.
  void windowMouseEvent(const LocalEvent& event);

  // Read-outs of the open floats.
  std::vector<std::string> openIDs() const;
  const FloatSession* session(const std::string& id) const;

 private:
  void retireClosed();

  Bridge& bridge_;
  const FanControl& fan_;
  const FanViews& fanViews_;
  SessionStore& notes_;
  const ShellState& state_;
  PreviewCache& previews_;
  NoteTransfer& transfer_;
  Desktop& desktop_;
  PointerControl& pointer_;
  std::map<std::string, std::unique_ptr<FloatSession>> floats_;
  std::vector<std::unique_ptr<FloatSession>> retiring_;
  ScheduledWork retire_;
};

}  // namespace brindlet
