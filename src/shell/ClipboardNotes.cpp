#include "ClipboardNotes.h"

#include "ApplicationName.h"
#include "Arrival.h"
#include "Bridge.h"
#include "ClipboardIntake.h"
#include "FanControl.h"
#include "Pasteboard.h"
#include "PreferencesStore.h"
#include "PreviewCache.h"
#include "SessionStore.h"
#include "Version.h"
#include "X11Desktop.h"

namespace brindlet {

ClipboardNotes::ClipboardNotes(X11Desktop& desktop, FanControl& fan, SessionStore& notes,
                               PreferencesStore& preferences, PreviewCache& previews,
                               Arrival& arrival, Bridge& bridge, bool testing)
    : desktop_(desktop),
      fan_(fan),
      notes_(notes),
      preferences_(preferences),
      previews_(previews),
      arrival_(arrival),
      bridge_(bridge),
      testing_(testing) {}

// The intake goes before the pasteboard it watches.
ClipboardNotes::~ClipboardNotes() {
  intake_.reset();
}

Pasteboard& ClipboardNotes::pasteboard() {
  if (!pasteboard_) {
    pasteboard_ = testing_ ? makeNamedPasteboard(kSmokePasteboardName) : makeGeneralPasteboard();
  }
  return *pasteboard_;
}

void ClipboardNotes::configureClipboardIntake() {
  if (!intake_) {
    intake_ = std::make_unique<ClipboardIntake>(pasteboard(), [this] {
      const auto& connection = desktop_.connection();
      return connection ? frontmostApplicationIdentity(*connection)
                        : std::optional<ApplicationIdentity>();
    });
    // The intake's worker writes the note's file ahead, so storing it here is a rename.
    intake_->prepareNote = notes_.notePreparer();
    // The intake lives here, so its callback never outlives this object.
    intake_->onImage = [this](ClipboardIntake::Payload payload) { storeImage(std::move(payload)); };
  }
  if (preferences_.value().collectImages) {
    intake_->start();
  } else {
    intake_->stop();
  }
}

void ClipboardNotes::storeImage(ClipboardIntake::Payload payload) {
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
    if (!payload.thumbnailDataURI.empty()) {
      previews_.store(item.fileURL, std::move(payload.thumbnailDataURI));
    }
  } catch (const std::exception& failure) {
    bridge_.error(failure);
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
    intake_->setClipboardCount(pasteboard().changeCount());
  }
}

void ClipboardNotes::handOffToClipboardManager() {
  if (pasteboard_) {
    pasteboard_->handOffToClipboardManager();
  }
}

ClipboardIntake& ClipboardNotes::installClipboardIntake(std::unique_ptr<ClipboardIntake> intake) {
  intake_ = std::move(intake);
  return *intake_;
}

void ClipboardNotes::removeClipboardIntake() {
  intake_.reset();
}

}  // namespace brindlet
