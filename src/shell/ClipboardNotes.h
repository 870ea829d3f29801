#pragma once

// The pasteboard the application reads and writes (the general one, or the private
// "app.brindlet.smoke" in testing mode) and the clipboard intake that turns copied images into
// notes.

#include <memory>
#include <string>

#include "ClipboardControl.h"
#include "ClipboardIntake.h"

namespace brindlet {

class Arrival;
class Bridge;
class FanControl;
class Pasteboard;
class PreviewCache;
class PreferencesStore;
class SessionStore;
class X11Desktop;

class ClipboardNotes : public ClipboardControl {
 public:
  ClipboardNotes(X11Desktop& desktop, FanControl& fan, SessionStore& notes,
                 PreferencesStore& preferences, PreviewCache& previews, Arrival& arrival,
                 Bridge& bridge, bool testing);
  ClipboardNotes(const ClipboardNotes&) = delete;
  ClipboardNotes& operator=(const ClipboardNotes&) = delete;
  ~ClipboardNotes() override;

  // Made on first use, once the display is open.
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

  X11Desktop& desktop_;
  FanControl& fan_;
  SessionStore& notes_;
  PreferencesStore& preferences_;
  PreviewCache& previews_;
  Arrival& arrival_;
  Bridge& bridge_;
  const bool testing_;
  std::unique_ptr<Pasteboard> pasteboard_;
  std::unique_ptr<ClipboardIntake> intake_;
};

}  // namespace brindlet
