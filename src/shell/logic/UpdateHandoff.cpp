#include "UpdateHandoff.h"

#include <glib.h>

#include <nlohmann/json.hpp>
#include <system_error>

#include "BoundedJson.h"
#include "DecodingError.h"
#include "ImageLimits.h"
#include "GLibHolders.h"
#include "StoreError.h"
#include "SystemError.h"
#include "TextRules.h"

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

SystemError readError(const std::filesystem::path& file, const std::string& reason,
                      GFileError code) {
  return SystemError(g_quark_to_string(G_FILE_ERROR), code,
                     "Failed to read file \u201c" + file.string() + "\u201d: " + reason);
}

GFileError fileErrorOf(BoundedFile::Failure failure) {
  switch (failure) {
    case BoundedFile::Failure::missing:
      return G_FILE_ERROR_NOENT;
    case BoundedFile::Failure::notRegularFile:
      return G_FILE_ERROR_INVAL;
    case BoundedFile::Failure::tooLarge:
      return G_FILE_ERROR_FAILED;
    case BoundedFile::Failure::unreadable:
    case BoundedFile::Failure::none:
      break;
  }
  return G_FILE_ERROR_IO;
}

// A note file's bytes. Only regular files are read, so a FIFO or device named like a note never
// blocks the start-up; a file over `maxBytes` is refused with `tooLarge`, unread.
std::string readNoteFile(const std::filesystem::path& file, std::size_t maxBytes,
                         const StoreError& tooLarge) {
  BoundedFile read = readBoundedFile(file, maxBytes);
  if (read.bytes) {
    return std::move(*read.bytes);
  }
  if (read.failure == BoundedFile::Failure::tooLarge) {
    throw tooLarge;
  }
  throw readError(file, read.reason, fileErrorOf(read.failure));
}

std::vector<std::string> readManifest(const std::filesystem::path& folder) {
  const auto path = folder / "manifest.json";
  BoundedFile read = readBoundedFile(path, kManifestLimits.maxBytes);
  if (!read.bytes) {
    throw readError(path, read.reason, fileErrorOf(read.failure));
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

void importNote(const std::filesystem::path& folder, const std::string& name, SessionStore& store,
                const HandoffTarget& target) {
  if (std::filesystem::path(name).filename() != name) {
    throw StoreError::invalidImage();
  }
  // Resolving drops "." and ".." and follows links, which must all stay in the folder.
  const auto file = resolved(folder / name);
  if (file.parent_path() != folder) {
    throw StoreError::invalidImage();
  }
  const auto extension = file.extension();
  if (extension == ".txt") {
    const auto text = readNoteFile(file, SessionStore::maxTextBytes, StoreError::invalidText());
    if (!isValidUTF8(text)) {
      throw DecodingError::dataCorrupted("The file " + name + " is not UTF-8 text.");
    }
    store.addText(text, target.display);
  } else if (extension == ".png") {
    store.addPNG(readNoteFile(file, kMaxImageBytes, StoreError::invalidImage()),
                 target.imageTitle, target.display, std::nullopt, std::nullopt, std::nullopt);
  } else {
    throw StoreError::invalidImage();
  }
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
  if (!g_uuid_string_is_valid(folder.filename().c_str())) {
    return std::nullopt;
  }
  for (const auto& name : readManifest(folder)) {
    importNote(folder, name, store, target);
  }
  return folder;
}

void removeRestoredHandoff(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace brindlet
