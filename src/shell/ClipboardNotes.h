#pragma once

// The pasteboard the application reads and writes (the desktop's clipboard, or a private one the
// run names) and the clipboard intake that turns copied images into
// notes.

#include <memory>
#include <optional>
#include <string>

#include "ClipboardControl.h"
#include "ClipboardIntake.h"

namespace brindlet {

class Arrival;
class Bridge;
class Desktop;
class FanControl;
class Pasteboard;
class PreviewCache;
class PreferencesStore;
class SessionStore;

class ClipboardNotes : public ClipboardControl {
 public:
  ClipboardNotes(Desktop& desktop, FanControl& fan, SessionStore& notes,
                 PreferencesStore& preferences, PreviewCache& previews, Arrival& arrival,
                 Bridge& bridge, std::optional<std::string> privatePasteboard);
  ClipboardNotes(const ClipboardNotes&) = delete;
  ClipboardNotes& operator=(const ClipboardNotes&) = delete;
  ~ClipboardNotes() override;

  // Made on first use, once the display is open: the private pasteboard when one is named,
  // else the desktop's clipboard.
  Pasteboard& pasteboard() override;
  void configureClipboardIntake() override;
  void stopClipboardIntake();
  bool collecting() const;
  // At quit: what we copied stays on the clipboard where a clipboard manager runs.
  void handOffToClipboardManager();

  // An intake of someone else's (the clipboard self-check) in place of ours, which is dropped:
  // our own writes then synchronise that one. Removing it leaves none; the next configuration
  // makes a new one of ours.
  ClipboardIntake& installClipboardIntake(std::unique_ptr<ClipboardIntake> intake);
  void removeClipboardIntake();
  const ClipboardIntake* clipboardIntake() const { return intake_.get(); }

 protected:
  void noteOwnWrite() override;

 private:
  // The shell's side of a new clipboard picture: store it and let it arrive.
  void storeImage(ClipboardIntake::Payload payload);

  Desktop& desktop_;
  FanControl& fan_;
  SessionStore& notes_;
  PreferencesStore& preferences_;
  PreviewCache& previews_;
  Arrival& arrival_;
  Bridge& bridge_;
  const std::optional<std::string> privatePasteboard_;
  std::unique_ptr<Pasteboard> pasteboard_;
  std::unique_ptr<ClipboardIntake> intake_;
};

}  // namespace brindlet
