#pragma once

// The focused check of the clipboard intake: a private intake on the smoke pasteboard, put into
// the shell's intake slot while it runs, driven through what must not become an image note
// (the launch clipboard, plain text, a file URL, the shell's own copy, collection turned off)
// and what must (a new image).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Task.h"

namespace brindlet {

class ClipboardIntake;
class Pasteboard;
class SessionStore;
struct InboxItem;

// What the check uses of the shell.
struct IntakeCheckNeighbours {
  // The pasteboard the shell reads and writes (the smoke pasteboard in testing mode).
  std::function<Pasteboard&()> pasteboard;
  std::function<SessionStore&()> store;
  // Puts the intake into the shell's slot in place of any there, so the shell's own writes
  // synchronise it; removing leaves the slot empty.
  std::function<ClipboardIntake&(std::unique_ptr<ClipboardIntake>)> installIntake;
  std::function<void()> removeIntake;
  // The shell's copy of a note onto the pasteboard, which synchronises the installed intake.
  std::function<void(const InboxItem&)> copy;
  // The display id of the active screen.
  std::function<std::string()> activeDisplayID;
  std::filesystem::path testingDataRoot;
};

constexpr const char* kIntakeCheckErrorDomain = "Brindlet.IntakeSmoke";

// The six "PASS: " lines, in order. A failed expectation throws SystemError
// "Brindlet.IntakeSmoke" (code 1, the pass text as its description); a failure of writing the
// image file, of the store or of the copy is thrown unchanged. Every exit after the intake is
// installed stops and removes it and empties the pasteboard first. `sample` is PNG data.
Task<std::vector<std::string>> checkClipboardIntake(IntakeCheckNeighbours shell,
                                                    std::vector<std::uint8_t> sample);

}  // namespace brindlet
