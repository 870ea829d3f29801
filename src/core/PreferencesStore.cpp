#include "PreferencesStore.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "BoundedFile.h"
#include "FileContents.h"
#include "PreferencesReading.h"
#include "PrettyJson.h"
#include "SystemError.h"

namespace brindlet {
namespace {

// A few hundred bytes when we write it; anything far larger is not ours.
constexpr std::size_t kMostFileBytes = 64 * 1024;
// Where links are refused the kept copy is made of the file's bytes, up to this many.
constexpr std::size_t kLargestCopiedFile = 16 * 1024 * 1024;
constexpr int kMostKeptCopies = 100;

SystemError fileError(int code, const std::string& what) {
  return SystemError(g_quark_to_string(G_FILE_ERROR), g_file_error_from_errno(code),
                     what + ": " + g_strerror(code));
}

void createFolder(const std::filesystem::path& folder) {
  if (folder.empty()) {
    return;
  }
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    throw fileError(errno, "Could not create the folder \"" + folder.string() + "\"");
  }
}

// "preferences.unreadable.json", "preferences.unreadable-2.json", ...
std::filesystem::path keptName(const std::filesystem::path& url, int number) {
  const std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
  return url.parent_path() /
         (url.stem().string() + ".unreadable" + suffix + url.extension().string());
}

// Keeps the file at `url` under a free name beside it: a hard link keeps the very file, whatever
// it is; where links are refused, a regular file's bytes are copied. A file that is gone needs
// nothing kept.
void keepBeside(const std::filesystem::path& url) {
  for (int number = 1; number <= kMostKeptCopies; ++number) {
    const auto kept = keptName(url, number);
    if (::linkat(AT_FDCWD, url.c_str(), AT_FDCWD, kept.c_str(), 0) == 0) {
      return;
    }
    const int code = errno;
    if (code == EEXIST) {
      continue;
    }
    if (code == ENOENT) {
      return;
    }
    const BoundedFile read = readBoundedFile(url, kLargestCopiedFile);
    if (!read.bytes) {
      throw fileError(code, "Could not keep a copy of the settings file \"" + url.string() +
                                "\" before replacing it");
    }
    writeFileAtomically(kept, *read.bytes, 0600);
    return;
  }
  throw fileError(EEXIST, "Could not keep a copy of the settings file \"" + url.string() +
                              "\" before replacing it");
}

}  // namespace

PreferencesStore::PreferencesStore(std::filesystem::path url, bool legacyCollection)
    : url_(std::move(url)) {
  value_.collectImages = legacyCollection;
  const BoundedFile file = readBoundedFile(url_, kMostFileBytes);
  if (file.failure == BoundedFile::Failure::missing) {
    return;
  }
  std::vector<PreferencesFallback> fallbacks;
  if (!file.bytes) {
    fallbacks.push_back({"", file.reason.empty() ? std::string("unreadable") : file.reason});
  } else {
    PreferencesReading reading = readPreferencesText(*file.bytes, legacyCollection);
    value_ = reading.value;
    fallbacks = std::move(reading.fallbacks);
  }
  if (!fallbacks.empty()) {
    loadError_.emplace(std::move(fallbacks));
    keepBeforeReplacing_ = true;
  }
}

void PreferencesStore::save(const AppPreferences& prefs) {
  prefs.validate();
  createFolder(url_.parent_path());
  const std::string bytes = prettySortedJson(prefs.toJson());
  if (keepBeforeReplacing_) {
    keepBeside(url_);
    keepBeforeReplacing_ = false;
  }
  writeFileAtomically(url_, bytes, 0666);
  value_ = prefs;
}

}  // namespace brindlet
