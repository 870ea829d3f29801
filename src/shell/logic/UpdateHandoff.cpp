#include "UpdateHandoff.h"

#include <sys/stat.h>

#include <algorithm>
#include <compare>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <vector>

#include "BoundedJson.h"
#include "DecodingError.h"
#include "FileReadError.h"
#include "ImageLimits.h"
#include "StoreError.h"
#include "TextRules.h"
#include "Uuid.h"

namespace brindlet {
namespace {

// The path with every symbolic link resolved and no trailing separator. A link that cannot be
// followed (a loop) stays as written.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code error;
  auto result = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) {
    result = std::filesystem::absolute(path, error).lexically_normal();
  }
  while (!result.has_filename() && result.has_relative_path()) {
    result = result.parent_path();
  }
  return result;
}

// The manifest names a few dozen notes at most.
constexpr JsonLimits kManifestLimits{64 * 1024, 8};

// What is left of the bytes the import may still read while it looks for the notes to keep.
struct ReadBudget {
  std::uintmax_t left;
  std::uintmax_t total;
};

// A file that would take the reads past the budget is refused like one that cannot be read.
SystemError overBudget(const std::filesystem::path& file, std::uintmax_t total) {
  return fileReadError(
      file, {FileFailure::Kind::tooLarge, "the update hand-off's notes come to more than " +
                                              std::to_string(total) + " bytes in all"});
}

// A note file's bytes. Only regular files are read, so a FIFO or device named like a note never
// blocks the start-up; a file over `maxBytes` is refused with `tooLarge`, unread, and one over
// what is left of `budget` with the budget's error, unread.
std::string readNoteFile(const std::filesystem::path& file, std::size_t maxBytes,
                         const StoreError& tooLarge, ReadBudget* budget) {
  std::uintmax_t cap = maxBytes;
  if (budget != nullptr && budget->left < cap) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      if (std::uintmax_t(info.st_size) > maxBytes) {
        throw tooLarge;
      }
      if (std::uintmax_t(info.st_size) > budget->left) {
        throw overBudget(file, budget->total);
      }
    }
    cap = budget->left;
  }
  BoundedFile read = readBoundedFile(file, static_cast<std::size_t>(cap));
  if (read.bytes) {
    if (budget != nullptr) {
      budget->left -= read.bytes->size();
    }
    return std::move(*read.bytes);
  }
  if (read.failure == BoundedFile::Failure::tooLarge) {
    if (cap < maxBytes) {
      throw overBudget(file, budget->total);
    }
    throw tooLarge;
  }
  throw fileReadError(file, {read.failure, read.reason});
}

std::vector<std::string> readManifest(const std::filesystem::path& folder) {
  const auto path = folder / "manifest.json";
  BoundedFile read = readBoundedFile(path, kManifestLimits.maxBytes);
  if (!read.bytes) {
    throw fileReadError(path, {read.failure, read.reason});
  }
  const auto parsed = parseBoundedJson(*read.bytes, kManifestLimits);
  if (!parsed) {
    throw DecodingError::dataCorrupted("The manifest is not valid JSON.");
  }
  const nlohmann::json& json = *parsed;
  if (!json.is_array()) {
    throw DecodingError::typeMismatch("", "Array<String>");
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (!json[i].is_string()) {
      throw DecodingError::typeMismatch("[" + std::to_string(i) + "]", "String");
    }
    names.push_back(json[i].get<std::string>());
  }
  return names;
}

// A listed note file: checked to be a bare name of a file in the folder, not yet read.
struct NoteFile {
  std::string name;
  std::filesystem::path path;
  bool text = false;
};

NoteFile noteFile(const std::filesystem::path& folder, const std::string& name) {
  if (std::filesystem::path(name).filename() != name) {
    throw StoreError::invalidImage();
  }
  // Resolving drops "." and ".." and follows links, which must all stay in the folder.
  const auto file = resolved(folder / name);
  if (file.parent_path() != folder) {
    throw StoreError::invalidImage();
  }
  const auto extension = file.extension();
  if (extension != ".txt" && extension != ".png") {
    throw StoreError::invalidImage();
  }
  return {name, file, extension == ".txt"};
}

// The file's bytes, refused as the import refuses them before the store sees them.
std::string readNote(const NoteFile& note, ReadBudget* budget = nullptr) {
  if (!note.text) {
    return readNoteFile(note.path, kMaxImageBytes, StoreError::invalidImage(), budget);
  }
  auto text =
      readNoteFile(note.path, SessionStore::maxTextBytes, StoreError::invalidText(), budget);
  if (!isValidUTF8(text)) {
    throw DecodingError::dataCorrupted("The file " + note.name + " is not UTF-8 text.");
  }
  return text;
}

void importNote(const NoteFile& note, SessionStore& store, const HandoffTarget& target) {
  const auto bytes = readNote(note);
  if (note.text) {
    store.addText(bytes, target.display);
    return;
  }
  // The store takes anything that begins like a PNG; the preview and recognition could not.
  if (!target.isPicture || !target.isPicture(bytes)) {
    throw StoreError::invalidImage();
  }
  store.addPNG(bytes, target.imageTitle, target.display, std::nullopt, std::nullopt, std::nullopt);
}

// What the import is to do: the files to add, in order, then the error to throw, if any.
struct ImportPlan {
  std::vector<const NoteFile*> notes;
  std::exception_ptr failure;
  bool stopped = false;
};

// The file a name leads to: names and hard links that reach one file are one file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return FileIdentity{info.st_dev, info.st_ino};
}

// The notes the store would still hold after adding every file in turn (its capacity of
// distinct contents, the newest, each at its last place), found newest first. A file that
// cannot be read ends the import there, as it would have: the notes before it are looked for
// again. Earlier files are never read. Each file is read once however often it is listed, and
// the reads stop at `maxBytesRead` in all: a file past that is refused as unreadable.
ImportPlan planImport(const std::vector<NoteFile>& files, std::exception_ptr failure,
                      const HandoffTarget& target) {
  ImportPlan plan{{}, std::move(failure), false};
  ReadBudget budget{target.maxBytesRead, target.maxBytesRead};
  std::map<FileIdentity, std::string> keys;
  std::set<std::string> kept;
  for (std::size_t i = files.size(); i-- > 0 && kept.size() < SessionStore::capacity;) {
    if (target.shouldStop && target.shouldStop()) {
      plan.stopped = true;
      return plan;
    }
    // A file that cannot be looked at (gone, unreadable) is only read, and refused there.
    const auto identity = identityOf(files[i].path);
    const auto known = identity ? keys.find(*identity) : keys.end();
    std::string content;
    if (known != keys.end()) {
      content = known->second;
    } else {
      try {
        const auto bytes = readNote(files[i], &budget);
        content = (files[i].text ? "text " : "image ") + SessionStore::contentHash(bytes);
      } catch (...) {
        plan = {{}, std::current_exception(), false};
        kept.clear();
        continue;
      }
      if (identity) {
        keys.emplace(*identity, content);
      }
    }
    if (kept.insert(content).second) {
      plan.notes.push_back(&files[i]);
    }
  }
  std::reverse(plan.notes.begin(), plan.notes.end());
  return plan;
}

}  // namespace

std::optional<std::filesystem::path> restoreUpdateHandoff(
    const std::filesystem::path& dataRoot, const std::optional<std::string>& folderPath,
    SessionStore& store, const HandoffTarget& target) {
  if (!folderPath) {
    return std::nullopt;
  }
  const auto folder = resolved(*folderPath);
  const auto area = resolved(dataRoot / "UpdateHandoffs");
  if (folder.parent_path() != area) {
    return std::nullopt;
  }
  if (!isUUID(folder.filename().string())) {
    return std::nullopt;
  }
  // Every name is checked first: the notes before the first bad one are imported, then it is
  // thrown.
  std::vector<NoteFile> files;
  std::exception_ptr badName;
  for (const auto& name : readManifest(folder)) {
    try {
      files.push_back(noteFile(folder, name));
    } catch (...) {
      badName = std::current_exception();
      break;
    }
  }
  const ImportPlan plan = planImport(files, badName, target);
  if (plan.stopped) {
    return std::nullopt;
  }
  for (const NoteFile* note : plan.notes) {
    if (target.shouldStop && target.shouldStop()) {
      return std::nullopt;
    }
    importNote(*note, store, target);
  }
  if (plan.failure) {
    std::rethrow_exception(plan.failure);
  }
  return folder;
}

void removeRestoredHandoff(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace brindlet
