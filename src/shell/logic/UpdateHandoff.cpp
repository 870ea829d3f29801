#include "UpdateHandoff.h"

#include <nlohmann/json.hpp>
#include <system_error>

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
    store.addPNG(readNoteFile(file, kMaxImageBytes, StoreError::invalidImage()), target.imageTitle,
                 target.display, std::nullopt, std::nullopt, std::nullopt);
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
  if (!isUUID(folder.filename().string())) {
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
