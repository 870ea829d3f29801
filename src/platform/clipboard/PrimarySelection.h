#pragma once

// The X PRIMARY selection: whatever text the user last selected in any X client. Read
// asynchronously from its owner, so a slow owner never holds up the main loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brindlet {

class PrimarySelection {
 public:
  using TextHandler = std::function<void(std::optional<std::string> text)>;

  PrimarySelection();
  PrimarySelection(const PrimarySelection&) = delete;
  PrimarySelection& operator=(const PrimarySelection&) = delete;
  // Answers still on their way are dropped.
  ~PrimarySelection();

  // Asks the selection's owner for its text; `done` runs later on the main loop with the text,
  // or with nothing when there is no owner or it offers no text (at once without a display).
  void requestText(TextHandler done);

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace brindlet
