#include "Stores.h"

#include "PreferencesStore.h"
#include "SessionStore.h"

namespace brindlet {

Stores::Stores() = default;
Stores::~Stores() = default;

void Stores::openNotes(const std::filesystem::path& sessions) {
  notes_ = std::make_unique<SessionStore>(sessions);
  notes_->deleteFilesInBackground();
}

void Stores::openPreferences(const std::filesystem::path& file, bool legacyCollectImages) {
  preferences_ = std::make_unique<PreferencesStore>(file, legacyCollectImages);
}

}  // namespace brindlet
