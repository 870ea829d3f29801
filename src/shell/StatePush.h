#pragma once

// The state push to the fan, settings and popup pages, and the preferences message.

#include "PagePush.h"

namespace brindlet {

class Bridge;
class FloatsControl;
class PreferencesStore;
class SessionStore;
class FanViews;
class Presentation;
class ShortcutEditing;
class PreviewCache;
class ShellState;
class TrayControl;
class WebView;

class StatePush : public PagePush {
 public:
  // `tray`, `floats` and `shortcuts` (the changes shown with the preferences) are only stored
  // here.
  StatePush(Bridge& bridge, const ShellState& shell, const FanViews& fan, const SessionStore& notes,
            const PreferencesStore& preferences, const Presentation& presentation,
            PreviewCache& previews, TrayControl& tray, FloatsControl& floats,
            const ShortcutEditing& shortcuts);
  StatePush(const StatePush&) = delete;
  StatePush& operator=(const StatePush&) = delete;
  ~StatePush() override;

  // A note's contents travel only the first time a view sees it; the page keeps them.
  void state(bool focus) override;
  void sendPreferences(WebView* view) override;
  void forgetSentItem(const std::string& id) override;
  void clearPreviews() override;

 private:
  Bridge& bridge_;
  const ShellState& shell_;
  const FanViews& fan_;
  const SessionStore& notes_;
  const PreferencesStore& preferences_;
  const Presentation& presentation_;
  PreviewCache& previews_;
  TrayControl& tray_;
  FloatsControl& floats_;
  const ShortcutEditing& shortcuts_;
};

}  // namespace brindlet
