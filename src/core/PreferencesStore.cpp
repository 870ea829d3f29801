#include "PreferencesStore.h"

#include <glib.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DecodingError.h"
#include "FileContents.h"
#include "PrettyJson.h"
#include "SystemError.h"

namespace brindlet {
namespace {

AppPreferences decodeAndValidate(const std::string& text) {
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    throw DecodingError::dataCorrupted("The preferences file is not valid JSON.");
  }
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
  const std::optional<std::string> text = readFileContents(url_);
  if (!text) {
    return;
  }
  try {
    value_ = decodeAndValidate(*text);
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
