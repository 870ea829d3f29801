#pragma once

// One floating note: its window, page and blur, the window's alpha, the last left mouse-down
// inside it (a "moveFloat" starts the window drag from it) and the hold that keeps the note's
// file while the float shows it.

#include <memory>
#include <optional>
#include <string>

#include "EventMonitor.h"
#include "MaterialView.h"
#include "NotePanel.h"
#include "SessionStore.h"
#include "WebView.h"

namespace brindlet {

struct FloatSession {
  std::string id;
  std::unique_ptr<NotePanel> panel;
  std::unique_ptr<WebView> web;
  std::unique_ptr<MaterialLayer> materialLayer;
  std::unique_ptr<MaterialView> material;
  double opacity = 1.0;
  std::optional<LocalEvent> mouseDown;
  NoteFileHold fileHold;

  FloatSession() = default;
  FloatSession(const FloatSession&) = delete;
  FloatSession& operator=(const FloatSession&) = delete;
  // The page leaves the panel, the blur its layer, before the window goes.
  ~FloatSession();
};

}  // namespace brindlet
