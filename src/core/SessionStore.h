#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FileDeletions.h"
#include "InboxItem.h"
#include "PendingFile.h"
#include "SessionFolders.h"

namespace brindlet {

// An image note's file written in the session folder ahead of time, off the main thread, so that
// adding it is only a rename (SessionStore::commitPNG). Dropping it unused deletes the file.
class PreparedPNG {
 public:
  const std::string& contentHash() const { return contentHash_; }
  // The file waiting to be committed; empty when the data was refused or the write failed.
  const std::filesystem::path& file() const { return file_.path(); }

 private:
  friend class SessionStore;
  std::filesystem::path folder_;
  PendingFile file_;
  std::string contentHash_;
  bool isPNG_ = false;
  int writeError_ = 0;
};

namespace detail {
// How many holds each note file has, and which held files belong to notes that left the list.
struct NoteFileUsers {
  std::map<std::filesystem::path, int> holds;
  std::set<std::filesystem::path> left;
  // Set: files go on that thread instead of at once.
  std::unique_ptr<FileDeletions> background;

  void deleteFile(const std::filesystem::path& file);
};
}  // namespace detail

// Keeps a note's file on disk while something outside the list still uses it (a floating
// window showing the note, a drag offering the file). A note that leaves the list takes its
// file along unless a hold is on it; then the last hold to go deletes it. Releasing once the
// store is gone does nothing.
class NoteFileHold {
 public:
  NoteFileHold() = default;
  NoteFileHold(NoteFileHold&& other) noexcept;
  NoteFileHold& operator=(NoteFileHold&& other) noexcept;
  NoteFileHold(const NoteFileHold&) = delete;
  NoteFileHold& operator=(const NoteFileHold&) = delete;
  ~NoteFileHold() { release(); }

  void release();

 private:
  friend class SessionStore;
  std::weak_ptr<detail::NoteFileUsers> users_;
  std::filesystem::path file_;
};

// The notes of one run: an ordered list in memory, one file per note in this run's session folder.
// Not thread-safe; used from the main thread only. Errors: StoreError for rejected input,
// SystemError for file-system failures (the list is then unchanged and no file half-written).
class SessionStore {
 public:
  using Clock = std::function<std::time_t()>;

  static constexpr std::size_t capacity = 30;
  static constexpr std::size_t maxTextBytes = 65536;

  // Purges the session folders under `root` that no running store holds (those of earlier
  // runs), then creates this run's folder and holds it for the store's life.
  explicit SessionStore(const std::filesystem::path& root, Clock clock = {});

  const std::filesystem::path& directory() const { return directory_; }
  // Oldest first.
  const std::vector<InboxItem>& items() const { return items_; }

  InboxItem addText(std::string_view text, const std::string& display);
  // `data` holds the PNG file's bytes.
  InboxItem addPNG(std::string_view data, const std::string& title, const std::string& display,
                   std::optional<int> width, std::optional<int> height,
                   const std::optional<std::string>& fileStem);
  // The slow half of addPNG (hashing and writing the file), for any thread: it reads
  // nothing of a store. `directory` is the session folder, directory() of the store that will
  // commit it.
  static PreparedPNG preparePNG(const std::filesystem::path& directory, std::string_view data);
  // preparePNG into this store's folder, for a worker to run on each picture it takes in (the
  // clipboard intake, a drop). It keeps the folder's path only, never the store.
  std::function<std::shared_ptr<PreparedPNG>(std::string_view png)> notePreparer() const;
  // The rest of addPNG on a prepared file: the same note, name, rules and errors as addPNG of
  // the same data at this moment. The prepared file is used up either way.
  InboxItem commitPNG(PreparedPNG& prepared, const std::string& title, const std::string& display,
                      std::optional<int> width, std::optional<int> height,
                      const std::optional<std::string>& fileStem);
  InboxItem updateText(std::string_view id, std::string_view text);
  InboxItem item(std::string_view id) const;
  // The note, or every note, leaves the list and its file stays: for callers that hand the
  // file on. The file is the caller's to mind; cleanup() deletes it with the folder.
  void remove(std::string_view id);
  void clear();
  // The note, or every note, leaves the list and takes its file along (once no hold is on it),
  // as a note pushed out by the capacity does. A note replaced by a newer copy of the same
  // content hands its file down to that copy, which takes it along when it leaves in turn.
  void discard(std::string_view id);
  void discardAll();
  // Holds the file of a note (in the list or not) until the hold is released.
  NoteFileHold hold(const InboxItem& item) const;
  // From now on the files of notes that leave are deleted on a thread of their own, so a large
  // picture's file costs the caller nothing; until then they go at once.
  void deleteFilesInBackground();
  // Returns once the files of the notes that left so far are gone.
  void finishDeletions();
  // Deletes the session folder with everything in it; failures are ignored.
  void cleanup();

  static std::string sanitizeFileStem(std::string_view text, std::string_view fallback,
                                      std::size_t limit);
  // SHA-256 as 64 lower-case hex digits.
  static std::string contentHash(std::string_view bytes);

 private:
  std::filesystem::path uniqueURL(const std::string& stem, const std::string& ext) const;
  void append(InboxItem item);
  template <typename Predicate>
  void discardWhere(Predicate leaves);
  // The note has left the list: its file (and the one handed down to it) goes now, or when its
  // last hold goes.
  void retire(const InboxItem& item);
  void retireFile(const std::filesystem::path& file);
  std::time_t now() const;

  HeldSessionFolder folder_;
  std::filesystem::path directory_;
  std::vector<InboxItem> items_;
  Clock clock_;
  // Note id → the file of the copy of the same content that the note replaced.
  std::map<std::string, std::filesystem::path> handedDown_;
  std::shared_ptr<detail::NoteFileUsers> users_ = std::make_shared<detail::NoteFileUsers>();
};

}  // namespace brindlet
