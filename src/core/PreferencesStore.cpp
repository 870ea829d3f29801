#include "PreferencesStore.h"

#include <glib.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "BoundedJson.h"
#include "FileContents.h"
#include "PrettyJson.h"
#include "SystemError.h"

namespace brindlet {
namespace {

// A few hundred bytes when we write it; anything far larger is not ours.
constexpr JsonLimits kPreferencesFileLimits{64 * 1024, 32};

AppPreferences decodeAndValidate(const nlohmann::json& document) {
  AppPreferences prefs = AppPreferences::fromJson(document);
  prefs.validate();
  return prefs;
}

void createFolder(const std::filesystem::path& folder) {
  if (folder.empty()) {
    return;
  }
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    const int code = errno;
    throw SystemError(
        g_quark_to_string(G_FILE_ERROR), g_file_error_from_errno(code),
        "Could not create the folder \"" + folder.string() + "\": " + g_strerror(code));
  }
}

}  // namespace

PreferencesStore::PreferencesStore(std::filesystem::path url, bool legacyCollection)
    : url_(std::move(url)) {
  value_.collectImages = legacyCollection;
  const JsonFile file = readBoundedJsonFile(url_, kPreferencesFileLimits);
  if (!file.value) {
    return;
  }
  try {
    value_ = decodeAndValidate(*file.value);
  } catch (const std::exception&) {
    // A partly usable file gives nothing of its own; the broken file stays until the next save.
  }
}

void PreferencesStore::save(const AppPreferences& prefs) {
  prefs.validate();
  createFolder(url_.parent_path());
  const std::string bytes = prettySortedJson(prefs.toJson());
  writeFileAtomically(url_, bytes, 0666);
  value_ = prefs;
}

}  // namespace brindlet
