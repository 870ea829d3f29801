#pragma once

// The note store and the preferences store, opened at start-up.

#include <filesystem>
#include <memory>

namespace brindlet {

class PreferencesStore;
class SessionStore;

class Stores {
 public:
  Stores();
  Stores(const Stores&) = delete;
  Stores& operator=(const Stores&) = delete;
  ~Stores();

  // Purges earlier sessions and makes this run's folder; throws when it cannot.
  void openNotes(const std::filesystem::path& sessions);
  void openPreferences(const std::filesystem::path& file, bool legacyCollectImages);

  // Null before start-up opened them.
  SessionStore* notes() const { return notes_.get(); }
  PreferencesStore* preferences() const { return preferences_.get(); }

 private:
  std::unique_ptr<SessionStore> notes_;
  std::unique_ptr<PreferencesStore> preferences_;
};

}  // namespace brindlet
