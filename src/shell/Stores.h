#pragma once

// The note store and the preferences store, both open for as long as this object lives.

#include <filesystem>
#include <memory>

namespace brindlet {

class PreferencesStore;
class SessionStore;

class Stores {
 public:
  // Purges earlier sessions and makes this run's folder; throws when it cannot, and then no
  // preferences are read.
  Stores(const std::filesystem::path& sessions, const std::filesystem::path& preferencesFile,
         bool legacyCollectImages);
  Stores(const Stores&) = delete;
  Stores& operator=(const Stores&) = delete;
  ~Stores();

  SessionStore& notes() const { return *notes_; }
  PreferencesStore& preferences() const { return *preferences_; }

 private:
  std::unique_ptr<SessionStore> notes_;
  std::unique_ptr<PreferencesStore> preferences_;
};

}  // namespace brindlet
