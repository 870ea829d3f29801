#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "JsonString.h"

namespace brindlet {

// The platform name the interface page expects in "state", "preferences" and "floatNote".
inline constexpr const char* kPagePlatform = "macos";

// What one note shows in the page. text/preview are the contents, sent only where the caller
// decides the view has not seen the note yet (or always, for a floating note).
struct NoteSummary {
  std::string id;
  std::string kind;  // "text" or "image"
  std::string title;
  std::optional<int> width;
  std::optional<int> height;
  std::optional<std::string> text;
  std::optional<JsonString> preview;
};

struct StateFields {
  std::vector<NoteSummary> items;
  std::string locale;
  bool expanded = false;
  bool reducedMotion = false;
  bool focus = false;
  bool pinned = false;
  bool arming = false;
  std::string appearance;
  int count = 0;
  std::string version;
};

struct UpdateStatus {
  std::string status;  // "available", "upToDate" or "error"
  std::string currentVersion;
  std::optional<std::string> latestVersion;
  std::optional<std::string> releaseUrl;
  std::optional<std::string> message;
};

struct ShortcutKeyFields {
  std::string code;  // also the "key"
  bool down = false;
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
  bool repeat = false;
};

// Messages that carry notes' contents are JSON text, with the previews spliced in as they were
// serialised once; the rest are JSON values.
std::string noteJson(const NoteSummary& note);
std::string stateMessage(const StateFields& fields);
nlohmann::json preferencesMessage(const nlohmann::json& value,
                                  const nlohmann::json& shortcutChanges,
                                  const std::string& version);
nlohmann::json errorMessage(const std::string& text);
nlohmann::json dropTargetMessage(bool active);
// A position in page points (from the view's top-left corner), or none when the pointer left.
nlohmann::json pointerMessage(const std::optional<Point>& point);
// The status popup was closed; its page stays loaded for the next opening.
nlohmann::json popupClosedMessage();
nlohmann::json previewImageMessage(const std::string& id, const std::string& src);
std::string floatNoteMessage(const NoteSummary& note, const std::string& appearance,
                             const std::string& locale, bool reducedMotion, double opacity);
nlohmann::json ocrResultMessage(const std::string& id, const std::string& text,
                                const std::optional<std::string>& error);
nlohmann::json updateStatusMessage(const UpdateStatus& value);
nlohmann::json copiedMessage(const std::string& id);
nlohmann::json recordingReadyMessage();
nlohmann::json recordingCancelledMessage();
nlohmann::json shortcutKeyMessage(const ShortcutKeyFields& key);

}  // namespace brindlet
