#pragma once

// Turns the text the user has selected in the frontmost application into a note: our own
// page's selection when we are frontmost, else the focused element's selection through the
// accessibility interface, else (when that element or its text cannot be read, or
// accessibility is off) the X PRIMARY selection once the shortcut's modifier keys are up.
// Accessibility is asked for only when it is off and PRIMARY gave nothing. Everything runs on
// the main thread; the PRIMARY fallback is a sequence of 50 ms steps on the main loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SelectionError.h"
#include "SelectionSources.h"

namespace brindlet {

class SelectedTextCapture {
 public:
  using PageSelectionHandler = std::function<void(std::optional<std::string> text)>;

  struct Callbacks {
    // Reads the fan page's current selection and hands it to the handler later (nothing on a
    // script error or a non-string result).
    std::function<void(PageSelectionHandler)> readPageSelection;
    // A captured text, untrimmed, to store as a note.
    std::function<void(const std::string& text)> pinSelection;
    // A failure to report (after revealing the fan).
    std::function<void(const SelectionError& error)> selectionError;
  };

  // On the real desktop.
  explicit SelectedTextCapture(Callbacks callbacks);
  SelectedTextCapture(Callbacks callbacks, std::unique_ptr<SelectionSources> sources);
  SelectedTextCapture(const SelectedTextCapture&) = delete;
  SelectedTextCapture& operator=(const SelectedTextCapture&) = delete;
  // Ends a running fallback silently.
  ~SelectedTextCapture();

  // Starts a capture and returns at once. Does nothing while a fallback is running.
  void collectSelectedText();
  // A fallback is running.
  bool collectingText() const { return fallback_ != nullptr; }

 private:
  struct Fallback;

  bool ownApplicationFrontmost();
  void collectFromOwnPage();
  void startFallback(int processId, bool accessibilityWanted);
  void advanceFallback();
  void requestFallbackText();
  void sleepThenAdvance();
  void endFallback();
  void report(SelectionError::Kind kind);

  const Callbacks callbacks_;
  std::unique_ptr<SelectionSources> sources_;
  std::unique_ptr<Fallback> fallback_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brindlet
