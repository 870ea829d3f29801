/*
 * Keeps the notes of a run as a list in memory with a file for each in the session folder. Adding
 * a note checks the input, picks a free file name, writes the file and only then calls append(),
 * which drops older copies of the same content and enforces the capacity, so a failed write leaves
 * the list as it was. Notes that are discarded or pushed out pass through discardWhere() to
 * retire(), which deletes a file at once or leaves it to the last NoteFileHold on it. The store
 * and its holds share those counts through users_, which the holds reference only weakly.
 */
#include "SessionStore.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <future>
#include <memory>
#include <system_error>

#include "FileContents.h"
#include "GLibHolders.h"
#include "SessionFolders.h"
#include "Sha256.h"
#include "StoreError.h"
#include "SystemError.h"
#include "TextRules.h"
#include "Timestamp.h"
#include "Uuid.h"

namespace brindlet {
namespace {

// These three lengths count grapheme clusters, not bytes, so an accented letter or a joined emoji
// counts once however many bytes it takes. kMaxStemBytes is the separate limit in bytes.
constexpr std::size_t kTitleLength = 30;
constexpr std::size_t kTextStemLength = 24;
constexpr std::size_t kImageStemLength = 36;
// Keeps a stem plus "-HHmmss", a "-N" counter and the extension under the 255-byte name limit,
// whatever the clusters' sizes.
constexpr std::size_t kMaxStemBytes = 200;
// The literal has no NUL byte inside, so the view covers the whole eight-byte signature.
constexpr std::string_view kPNGSignature = "\x89PNG\r\n\x1a\n";
// The usual modes, narrowed by the user's umask: notes are handed to other applications as files.
constexpr int kFolderMode = 0777;
constexpr int kFileMode = 0666;
// Pictures from this size on are hashed on a thread of their own while they are written.
constexpr std::size_t kHashAsideBytes = 4 * 1024 * 1024;

SystemError errnoError(int code, const std::string& action, const std::filesystem::path& path) {
  return SystemError(g_quark_to_string(G_FILE_ERROR), g_file_error_from_errno(code),
                     action + " “" + path.string() + "”: " + g_strerror(code));
}

void createFolder(const std::filesystem::path& path) {
  // A folder that already exists counts as success, so starting again on the same root passes.
  if (g_mkdir_with_parents(path.c_str(), kFolderMode) != 0) {
    throw errnoError(errno, "Could not create the folder", path);
  }
}

// Uses lstat so that a symbolic link with a missing target still counts as a taken name.
bool entryExists(const std::filesystem::path& path) {
  GStatBuf info;
  return g_lstat(path.c_str(), &info) == 0;
}

// A note file is ours alone; one that is gone or was swapped for a folder is left as it is.
void deleteNoteFile(const std::filesystem::path& file) {
  ::unlink(file.c_str());
}

// The limit is in bytes and inclusive: 65536 pass, 65537 do not. It is tested first, so the UTF-8
// check and the trimming never run over a larger text.
void validateText(std::string_view text) {
  if (text.size() > SessionStore::maxTextBytes || !isValidUTF8(text) ||
      trimWhitespaceAndNewlines(text).empty()) {
    throw StoreError::invalidText();
  }
}

// Trims before cutting, so leading spaces use up none of the 30 clusters.
std::string titleOf(const std::string& line) {
  return prefixGraphemes(trimSpaceCharacters(line), kTitleLength);
}

bool isForbiddenInStem(char32_t c) {
  switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
      return true;
    default:
      return isControlCharacter(c) || isNewline(c) || isUnicodeWhiteSpace(c);
  }
}

// The macro does no checking, so `c` must be a valid code point; collapseSeparators() passes a
// decoded one or U+FFFD.
void appendCodePoint(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(buffer, static_cast<size_t>(length));
}

// Forbidden, control, newline and white-space characters become single spaces between words;
// invalid UTF-8 becomes U+FFFD so the name stays valid text.
std::string collapseSeparators(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int64_t>(text.size());
  std::string out;
  bool pendingSpace = false;
  // U8_NEXT moves `index` past the sequence it reads, hence no increment here; it sets `c`
  // negative for ill-formed bytes.
  for (int64_t index = 0; index < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, index, length, c);
    if (c < 0) {
      c = 0xFFFD;
    } else if (isForbiddenInStem(static_cast<char32_t>(c))) {
      pendingSpace = true;
      continue;
    }
    // The space is written only once another character follows and never at the start, so a run of
    // separators gives one space and none is left at either end: " a/ b " becomes "a b".
    if (pendingSpace && !out.empty()) {
      out += ' ';
    }
    pendingSpace = false;
    appendCodePoint(out, c);
  }
  return out;
}

// Dots inside the text stay: "..a.b. " gives "a.b". Text made only of dots and spaces gives an
// empty string, which sends sanitizeFileStem() to its fallback.
std::string trimDotsAndSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(". ");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(". ");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

SessionStore::SessionStore(const std::filesystem::path& root, Clock clock)
    : clock_(std::move(clock)) {
  // The root must exist before it can be listed for the purge or take the new folder.
  createFolder(root);
  purgeUnheldSessionFolders(root);
  folder_ = HeldSessionFolder::create(root);
  directory_ = folder_.path();
}

std::time_t SessionStore::now() const {
  return clock_ ? clock_() : std::time(nullptr);
}

InboxItem SessionStore::addText(std::string_view text, const std::string& display) {
  validateText(text);
  const std::string line = firstLine(text);
  const std::string stem =
      sanitizeFileStem(line, "Brindlet-note", kTextStemLength) + "-" + formatTimeOfDay(now());
  // A first line "Buy milk" at 14:05:09 gives "Buy milk-140509.txt", and a second such note within
  // that second "Buy milk-140509-2.txt".
  const auto url = uniqueURL(stem, "txt");
  writeFileAtomically(url, text, kFileMode);
  InboxItem item{newUUID(), titleOf(line),     std::string(text), url,
                 display,   contentHash(text), std::nullopt,      std::nullopt};
  append(item);
  return item;
}

// A note's file needs no flush: it lives only as long as the session folder, which the next
// start removes anyway.
PreparedPNG SessionStore::preparePNG(const std::filesystem::path& directory,
                                     std::string_view data) {
  PreparedPNG prepared;
  prepared.folder_ = directory;
  // Only the signature is checked; the picture is not decoded. A mismatch does not throw here,
  // since this may run on a worker: it is recorded, and commitPNG() reports it.
  prepared.isPNG_ = data.starts_with(kPNGSignature);
  if (prepared.isPNG_) {
    // A large picture is hashed while it is written: each takes a good part of a second.
    auto hash =
        std::async(data.size() >= kHashAsideBytes ? std::launch::async | std::launch::deferred
                                                  : std::launch::deferred,
                   [data] { return contentHash(data); });
    prepared.writeError_ = prepared.file_.write(directory, data, kFileMode, /*sync=*/false);
    // Below 4 MiB the hash is computed inside this get(), on the calling thread. The task holds
    // only a view, so the bytes behind `data` must stay valid until it returns. A failed write is
    // kept as a code for commitPNG() and does not skip this step.
    prepared.contentHash_ = hash.get();
  }
  return prepared;
}

std::function<std::shared_ptr<PreparedPNG>(std::string_view png)> SessionStore::notePreparer()
    const {
  // Captures a copy of the path, so the function may outlive the store. It returns an object even
  // for refused data.
  return [folder = directory_](std::string_view png) {
    return std::make_shared<PreparedPNG>(preparePNG(folder, png));
  };
}

InboxItem SessionStore::addPNG(std::string_view data, const std::string& title,
                               const std::string& display, std::optional<int> width,
                               std::optional<int> height,
                               const std::optional<std::string>& fileStem) {
  PreparedPNG prepared = preparePNG(directory_, data);
  return commitPNG(prepared, title, display, width, height, fileStem);
}

InboxItem SessionStore::commitPNG(PreparedPNG& prepared, const std::string& title,
                                  const std::string& display, std::optional<int> width,
                                  std::optional<int> height,
                                  const std::optional<std::string>& fileStem) {
  // Taken out before the checks, so that every way out of here, a throw included, uses up the
  // prepared file: a local that was never committed deletes it when it goes.
  PendingFile file = std::move(prepared.file_);
  if (!prepared.isPNG_) {
    throw StoreError::invalidImage();
  }
  // The paths are compared as written, without looking at the disk, so the preparer must have been
  // given directory() itself.
  if (prepared.folder_ != directory_) {
    throw StoreError::invalidConfiguration("The picture was prepared for another session.");
  }
  const std::string defaultStem = "Brindlet-" + formatDateAndTime(now());
  const std::string stem =
      fileStem ? sanitizeFileStem(*fileStem, defaultStem, kImageStemLength) : defaultStem;
  // The name is chosen at commit time, so it avoids files that appeared while the picture was
  // being prepared.
  const auto url = uniqueURL(stem, "png");
  // An error from the preparation wins, and the rename is then not tried.
  const int failure = prepared.writeError_ != 0 ? prepared.writeError_ : file.commitAs(url);
  if (failure != 0) {
    throwWriteError(failure, url);
  }
  InboxItem item{newUUID(), title, std::nullopt, url, display, prepared.contentHash_,
                 width,     height};
  append(item);
  return item;
}

// Rewrites a text note in place: id, file, display and position in the list stay, while title,
// text and hash are new. An image note has no text and is reported as unknown, like a missing id.
InboxItem SessionStore::updateText(std::string_view id, std::string_view text) {
  validateText(text);
  const auto found = std::find_if(items_.begin(), items_.end(),
                                  [&](const InboxItem& item) { return item.id == id; });
  if (found == items_.end() || !found->text) {
    throw StoreError::unknownItem();
  }
  // Same file name even when the first line changed.
  writeFileAtomically(found->fileURL, text, kFileMode);
  InboxItem replacement{found->id,      titleOf(firstLine(text)), std::string(text), found->fileURL,
                        found->display, contentHash(text),        std::nullopt,      std::nullopt};
  *found = replacement;
  // The edit may have made this note equal to another text note, which then leaves with its file;
  // the id test spares the edited note itself. discardWhere() rebuilds the list, so `found` must
  // not be used after this.
  discardWhere([&](const InboxItem& other) {
    return other.text && other.id != replacement.id && other.contentHash == replacement.contentHash;
  });
  return replacement;
}

InboxItem SessionStore::item(std::string_view id) const {
  for (const auto& candidate : items_) {
    if (candidate.id == id) {
      return candidate;
    }
  }
  throw StoreError::unknownItem();
}

void SessionStore::remove(std::string_view id) {
  std::erase_if(items_, [&](const InboxItem& item) { return item.id == id; });
  // Forgets only the record of the older copy's file; that file too stays on disk until the folder
  // goes.
  handedDown_.erase(std::string(id));
}

void SessionStore::clear() {
  items_.clear();
  handedDown_.clear();
}

void SessionStore::discard(std::string_view id) {
  discardWhere([&](const InboxItem& item) { return item.id == id; });
}

void SessionStore::discardAll() {
  discardWhere([](const InboxItem&) { return true; });
}

// Can be const because the counts sit behind the shared pointer. Holds are counted by file path,
// so two holds on one note make 2.
NoteFileHold SessionStore::hold(const InboxItem& item) const {
  NoteFileHold hold;
  hold.users_ = users_;
  hold.file_ = item.fileURL;
  ++users_->holds[item.fileURL];
  return hold;
}

void SessionStore::retire(const InboxItem& item) {
  retireFile(item.fileURL);
  // extract() takes the entry out of the map as it reads it, so the older file is retired just
  // once.
  if (const auto older = handedDown_.extract(item.id)) {
    retireFile(older.mapped());
  }
}

void SessionStore::retireFile(const std::filesystem::path& file) {
  // A held file is only marked here; NoteFileHold::release() deletes it when the count reaches
  // zero.
  if (users_->holds.contains(file)) {
    users_->left.insert(file);
  } else {
    users_->deleteFile(file);
  }
}

void detail::NoteFileUsers::deleteFile(const std::filesystem::path& file) {
  if (background) {
    background->deleteLater(file);
  } else {
    deleteNoteFile(file);
  }
}

void SessionStore::deleteFilesInBackground() {
  if (!users_->background) {
    users_->background = std::make_unique<FileDeletions>();
  }
}

// A file that is still held has not been passed to the background thread, so this does not wait
// for it.
void SessionStore::finishDeletions() {
  if (users_->background) {
    users_->background->finish();
  }
}

NoteFileHold::NoteFileHold(NoteFileHold&& other) noexcept
    : users_(std::move(other.users_)), file_(std::move(other.file_)) {
  // Leaves the source without a store, so that its destructor does not lower the count a second
  // time for the same hold.
  other.users_.reset();
}

NoteFileHold& NoteFileHold::operator=(NoteFileHold&& other) noexcept {
  if (this != &other) {
    // Gives up the file held so far before taking the other one. Without the self-check above,
    // assigning a hold to itself would drop it.
    release();
    users_ = std::move(other.users_);
    file_ = std::move(other.file_);
    other.users_.reset();
  }
  return *this;
}

void NoteFileHold::release() {
  // Emptying users_ first makes a second call, such as the destructor's after an explicit release,
  // do nothing. lock() yields null once the store is gone.
  const auto users = std::exchange(users_, {}).lock();
  if (!users) {
    return;
  }
  const auto found = users->holds.find(file_);
  if (found == users->holds.end() || --found->second > 0) {
    return;
  }
  // Erased rather than left at zero, because retireFile() takes any entry as a hold. With two
  // holds the first release goes from 2 to 1 and returns above; the second gets here and deletes
  // the file only if its note has left.
  users->holds.erase(found);
  if (users->left.erase(file_) > 0) {
    users->deleteFile(file_);
  }
}

void SessionStore::cleanup() {
  // Waits first, so the background thread is not deleting files in the folder while the tree is
  // removed.
  finishDeletions();
  removeFolderTree(directory_);
}

std::string SessionStore::sanitizeFileStem(std::string_view text, std::string_view fallback,
                                           std::size_t limit) {
  const std::string cleaned = trimDotsAndSpaces(collapseSeparators(text));
  if (cleaned.empty()) {
    return std::string(fallback);
  }
  // The cut can end on a dot or space, hence the second trim: "Hello, world. Next" with a limit of
  // 13 is cut to "Hello, world." and ends as "Hello, world". The fallback is returned as given, so
  // it must already be a usable name.
  const std::string cut =
      trimDotsAndSpaces(prefixGraphemesWithinBytes(prefixGraphemes(cleaned, limit), kMaxStemBytes));
  return cut.empty() ? std::string(fallback) : cut;
}

std::string SessionStore::contentHash(std::string_view bytes) {
  return sha256Hex(bytes);
}

std::filesystem::path SessionStore::uniqueURL(const std::string& stem,
                                              const std::string& ext) const {
  const std::string base = stem.empty() ? "Brindlet" : stem;
  auto candidate = directory_ / (base + "." + ext);
  // Looks at the disk, not the list, so files of removed or held notes keep their names too:
  // "a.png", then "a-2.png", "a-3.png".
  for (int suffix = 2; entryExists(candidate); ++suffix) {
    candidate = directory_ / (base + "-" + std::to_string(suffix) + "." + ext);
  }
  return candidate;
}

void SessionStore::append(InboxItem item) {
  // The replaced copy's file goes down to the newcomer instead of going at once: whoever took
  // it a moment before (the same picture copied twice) still finds it, and no content keeps
  // more than two files.
  std::optional<std::filesystem::path> inherited;
  // Say B replaced A and C now replaces B, all of the same content: A's file, handed down to B, is
  // retired here, and B's file passes to C. The kind is compared too, so a text never replaces a
  // picture.
  std::erase_if(items_, [&](const InboxItem& existing) {
    if (existing.kind() != item.kind() || existing.contentHash != item.contentHash) {
      return false;
    }
    if (const auto older = handedDown_.extract(existing.id)) {
      retireFile(older.mapped());
    }
    if (inherited) {
      retireFile(*inherited);
    }
    inherited = existing.fileURL;
    return true;
  });
  if (inherited) {
    handedDown_[item.id] = *inherited;
  }
  items_.push_back(std::move(item));
  if (items_.size() > capacity) {
    const std::size_t excess = items_.size() - capacity;
    std::size_t index = 0;
    // With 31 notes the excess is 1, and only index 0, the oldest, leaves. The counter relies on
    // discardWhere() asking once per note, in list order.
    discardWhere([&](const InboxItem&) { return index++ < excess; });
  }
}

// Splits the list in one pass, keeping the order of the notes that stay.
template <typename Predicate>
void SessionStore::discardWhere(Predicate leaves) {
  std::vector<InboxItem> kept;
  std::vector<InboxItem> left;
  for (auto& item : items_) {
    (leaves(item) ? left : kept).push_back(std::move(item));
  }
  // The list is complete again before the first file is retired.
  items_ = std::move(kept);
  for (const auto& item : left) {
    retire(item);
  }
}

}  // namespace brindlet
