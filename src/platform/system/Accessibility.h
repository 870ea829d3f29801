#pragma once

// Other applications' focused element and its selected text, read through AT-SPI2. Every call
// is a synchronous D-Bus call bounded by a 0.5 s timeout, made on the main thread.

#include <memory>
#include <string>

namespace brindlet {

// What the focused element of an application offers as its selection.
struct FocusedSelection {
  enum class Kind {
    unreadable,  // no focused element, or it has no readable text
    secure,      // a password field; its text was not read
    text,        // `text` holds the selection (empty when nothing is selected)
  };
  Kind kind = Kind::unreadable;
  std::string text;
};

class Accessibility {
 public:
  // Starts following focus changes when accessibility is already enabled.
  Accessibility();
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;
  ~Accessibility();

  // Trusted = the accessibility bus answers and reports accessibility as enabled. With
  // `prompt`, a disabled bus is asked to enable it, which takes effect for later calls (as the
  // system prompt does, this call still answers false).
  bool isTrusted(bool prompt);

  // The selection of the focused element of the application with that process id: the last
  // element that reported gaining focus in that process, else the first focused element
  // found in its tree.
  FocusedSelection focusedSelection(int processId);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
