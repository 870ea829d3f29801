/*
 * Puts a series of contents on the pasteboard and counts the images the intake's callback
 * delivers. The count must stay 0 through the launch image, text and file URL, become 1 with a new
 * image, and stay 1 after the shell's own copy and after stopping. Every step therefore depends on
 * those before it.
 */
#include "IntakeCheck.h"

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "ClipboardIntake.h"
#include "InboxItem.h"
#include "Pasteboard.h"
#include "Reactions.h"
#include "SessionStore.h"
#include "SystemError.h"

namespace brindlet {
namespace {

// The least time each step waits; the intake reacts to a clipboard change as it comes.
constexpr double kLaunchWait = 0.65;
constexpr double kTextWait = 0.65;
constexpr double kFileWait = 0.65;
constexpr double kImageWait = 0.75;
constexpr double kOwnCopyWait = 0.65;
constexpr double kStoppedWait = 0.6;

// Gives the pass line to collect, or throws with the same text, which ends the sequence at the
// first failure.
std::string check(bool condition, const std::string& message) {
  if (!condition) {
    throw SystemError(kIntakeCheckErrorDomain, 1, message);
  }
  return "PASS: " + message;
}

[[noreturn]] void failedWrite(const std::filesystem::path& path, int code) {
  throw SystemError(g_quark_to_string(G_FILE_ERROR), g_file_error_from_errno(code),
                    "Could not write the file \"" + path.string() + "\": " + g_strerror(code));
}

// A plain write, replacing any file of that name.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    failedWrite(path, errno);
  }
  // The error number is saved before fclose, which may overwrite it. After a short write the saved
  // number is reported; if only fclose fails, as when buffered data cannot be flushed, its own is.
  const bool complete = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  if (std::fclose(file) != 0 || !complete) {
    failedWrite(path, complete ? errno : writeError);
  }
}

void putImage(Pasteboard& pasteboard, const std::vector<std::uint8_t>& png) {
  pasteboard.clearContents();
  pasteboard.writePNG(png);
}

}  // namespace

// Both parameters are taken by value, so they live in the coroutine's frame and stay valid across
// every wait.
Task<std::vector<std::string>> checkClipboardIntake(IntakeCheckNeighbours shell,
                                                    std::vector<std::uint8_t> sample) {
  Pasteboard& pasteboard = shell.pasteboard();
  // Placed before the intake starts, so that this image counts as the launch clipboard.
  putImage(pasteboard, sample);

  // Shared with the intake's callback.
  auto received = std::make_shared<std::vector<std::vector<std::uint8_t>>>();
  auto made = std::make_unique<ClipboardIntake>(
      pasteboard, ClipboardIntake::Callbacks{.onImage =
                                                 [received](ClipboardIntake::Payload payload) {
                                                   received->push_back(std::move(payload.pngData));
                                                 },
                                             .prepareNote = {}});
  made->start();
  // Ownership goes to the shell's slot; the reference is good only until removeIntake.
  ClipboardIntake& intake = shell.installIntake(std::move(made));
  // Stops the intake while the reference is still valid, then removes it. Clearing comes last,
  // when no intake of this check is left to see it.
  auto cleanUp = [&] {
    intake.stop();
    shell.removeIntake();
    pasteboard.clearContents();
  };

  std::vector<std::string> lines;
  try {
    co_await sleepFor(kLaunchWait);
    lines.push_back(
        check(received->empty(), "Clipboard image intake ignores the launch clipboard"));

    pasteboard.clearContents();
    pasteboard.writeText("Ordinary copied text");
    co_await sleepFor(kTextWait);
    lines.push_back(
        check(received->empty(), "Ordinary copied text is not collected automatically"));

    // The file holds the same PNG that is later accepted as image data, so only the form on the
    // pasteboard differs.
    const std::filesystem::path imageFile = shell.testingDataRoot / "image-file.png";
    writeFile(imageFile, sample);
    pasteboard.clearContents();
    pasteboard.writeFileURL(imageFile.string());
    co_await sleepFor(kFileWait);
    lines.push_back(check(received->empty(), "File URLs and newly saved files are not imported"));

    putImage(pasteboard, sample);
    // Decoding runs on the intake's own thread: the image arrives when it is done.
    const auto delivered = [received] { return !received->empty(); };
    co_await awaitReaction(kImageWait, delivered);
    // An exact count catches both a lost image and one delivered twice.
    lines.push_back(check(received->size() == 1, "A new clipboard image is received once"));

    SessionStore& store = shell.store();
    const InboxItem note =
        store.addPNG(std::string_view(reinterpret_cast<const char*>(sample.data()), sample.size()),
                     "Test", shell.activeDisplayID(), std::nullopt, std::nullopt, std::nullopt);
    // The copy must come before the removal, which only takes the test note out of the store
    // again.
    shell.copy(note);
    store.remove(note.id);
    co_await sleepFor(kOwnCopyWait);
    lines.push_back(
        check(received->size() == 1, "Copying a native note does not feed it back into the inbox"));

    // Stopped but still installed: a further image must leave the count at 1.
    intake.stop();
    putImage(pasteboard, sample);
    co_await sleepFor(kStoppedWait);
    lines.push_back(check(received->size() == 1,
                          "Turning automatic intake off stops receiving clipboard images"));
  } catch (...) {
    // The cleanup does not suspend, as co_await is not allowed inside a handler.
    cleanUp();
    throw;
  }
  cleanUp();
  co_return lines;
}

}  // namespace brindlet
