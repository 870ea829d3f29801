/*
 * Connects the pasteboard to the note store. configureClipboardIntake() makes the intake on first
 * need and runs it as the preference says; a picture it finds comes back through storeImage(),
 * which stores the note, caches its thumbnail and lets it arrive. Our own writes are reported to
 * the intake through noteOwnWrite(), so they are not taken for new copies.
 */
#include "ClipboardNotes.h"

#include "Arrival.h"
#include "Bridge.h"
#include "ClipboardIntake.h"
#include "Desktop.h"
#include "FanControl.h"
#include "Pasteboard.h"
#include "PreferencesStore.h"
#include "PreviewCache.h"
#include "SessionStore.h"
#include "Version.h"

namespace brindlet {

ClipboardNotes::ClipboardNotes(Desktop& desktop, FanControl& fan, SessionStore& notes,
                               PreferencesStore& preferences, PreviewCache& previews,
                               Arrival& arrival, Bridge& bridge,
                               std::optional<std::string> privatePasteboard)
    : desktop_(desktop),
      fan_(fan),
      notes_(notes),
      preferences_(preferences),
      previews_(previews),
      arrival_(arrival),
      bridge_(bridge),
      privatePasteboard_(std::move(privatePasteboard)) {}

// The intake goes before the pasteboard it watches.
ClipboardNotes::~ClipboardNotes() {
  intake_.reset();
}

Pasteboard& ClipboardNotes::pasteboard() {
  if (!pasteboard_) {
    pasteboard_ =
        privatePasteboard_ ? makeNamedPasteboard(*privatePasteboard_) : makeGeneralPasteboard();
  }
  return *pasteboard_;
}

void ClipboardNotes::configureClipboardIntake() {
  // The intake is made even when collecting is off, and then stopped. One put in by
  // installClipboardIntake() is kept and follows the preference too.
  if (!intake_) {
    intake_ = std::make_unique<ClipboardIntake>(
        pasteboard(),
        ClipboardIntake::Callbacks{
            // The intake lives here, so its callback never outlives this object.
            .onImage = [this](ClipboardIntake::Payload payload) { storeImage(std::move(payload)); },
            // The intake's worker writes the note's file ahead, so storing it here is a rename.
            .prepareNote = notes_.notePreparer()},
        [this] { return desktop_.frontmostApplication(); });
  }
  if (preferences_.value().collectImages) {
    intake_->start();
  } else {
    intake_->stop();
  }
}

void ClipboardNotes::storeImage(ClipboardIntake::Payload payload) {
  // Has to come before activeScreen() is read, so the note is stored under the display chosen
  // here.
  fan_.chooseScreenIfHidden();
  try {
    const auto display = displayID(fan_.activeScreen());
    const auto item =
        payload.prepared
            ? notes_.commitPNG(*payload.prepared, payload.title, display, payload.width,
                               payload.height, std::nullopt)
            : notes_.addPNG(std::string_view(reinterpret_cast<const char*>(payload.pngData.data()),
                                             payload.pngData.size()),
                            payload.title, display, payload.width, payload.height, std::nullopt);
    // The cache is keyed by the stored file, so the thumbnail can only go in once the note exists.
    if (!payload.thumbnailDataURI.empty()) {
      previews_.store(item.fileURL, std::move(payload.thumbnailDataURI));
    }
  } catch (const std::exception& failure) {
    bridge_.error(failure);
    // Nothing was announced yet, so a failed picture leaves the fan alone.
    return;
  }
  arrival_.arrived();
}

void ClipboardNotes::stopClipboardIntake() {
  if (intake_) {
    intake_->stop();
  }
}

bool ClipboardNotes::collecting() const {
  return intake_ && intake_->running();
}

void ClipboardNotes::noteOwnWrite() {
  if (intake_) {
    // Read after the write: if the count is then 8, the intake is told 8 and has no newer change
    // to collect.
    intake_->setClipboardCount(pasteboard().changeCount());
  }
}

void ClipboardNotes::handOffToClipboardManager() {
  // Without a pasteboard nothing was copied by us, and quitting should not create one.
  if (pasteboard_) {
    pasteboard_->handOffToClipboardManager();
  }
}

ClipboardIntake& ClipboardNotes::installClipboardIntake(std::unique_ptr<ClipboardIntake> intake) {
  intake_ = std::move(intake);
  // The intake passed in must not be null, as it is dereferenced here.
  return *intake_;
}

void ClipboardNotes::removeClipboardIntake() {
  intake_.reset();
}

}  // namespace brindlet
