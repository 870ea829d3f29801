/*
 * Opens the note store first and the preferences store second, then has the note store delete
 * files in the background once both exist.
 */
#include "Stores.h"

#include "PreferencesStore.h"
#include "SessionStore.h"

namespace brindlet {

Stores::Stores(const std::filesystem::path& sessions, const std::filesystem::path& preferencesFile,
               bool legacyCollectImages)
    : notes_(std::make_unique<SessionStore>(sessions)),
      preferences_(std::make_unique<PreferencesStore>(preferencesFile, legacyCollectImages)) {
  notes_->deleteFilesInBackground();
}

Stores::~Stores() = default;

}  // namespace brindlet
