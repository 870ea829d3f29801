/*
 * Identifies the application behind the active window and finds a readable name for it. The first
 * step reads the process id and the two WM_CLASS strings over X; the second needs no X connection
 * and works from that identity, the process's executable and the installed desktop entries. Three
 * matching rules run in turn over the whole list, so a weak match early in the list cannot beat a
 * stronger one further down. Failed lookups become empty strings, which the comparisons have to
 * reject.
 */
#include "ApplicationName.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "FullScreen.h"
#include "GObjectPtr.h"
#include "PrivateXConnection.h"

namespace brindlet {
namespace {

// Folds ASCII letters alone, whatever the locale, and leaves the bytes of UTF-8 characters as they
// are.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(g_ascii_tolower(c)); });
  return text;
}

// Two empty strings do not match; otherwise an entry without StartupWMClass would claim any window
// that lacks a class.
bool sameClass(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && lowered(a) == lowered(b);
}

// "org.gnome.Evince.desktop" → "org.gnome.evince" and its last part "evince".
bool idNamesClass(const std::string& id, const std::string& wmClass) {
  if (wmClass.empty()) {
    return false;
  }
  // The suffix has 8 characters, and an id that is nothing more than ".desktop" is kept whole
  // rather than cut to an empty stem.
  std::string stem =
      lowered(id.size() > 8 && id.ends_with(".desktop") ? id.substr(0, id.size() - 8) : id);
  std::string lastPart =
      stem.substr(stem.rfind('.') == std::string::npos ? 0 : stem.rfind('.') + 1);
  std::string wanted = lowered(wmClass);
  return stem == wanted || lastPart == wanted;
}

// Resolves symbolic links, so a link in a bin directory and the file it points to compare equal. A
// path that cannot be resolved comes back unchanged.
std::string canonical(const std::string& path) {
  std::error_code error;
  auto resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved.string();
}

// Empty when the link cannot be read, as for a process that has ended or belongs to another user.
std::string executableOf(int processId) {
  std::error_code error;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(processId) + "/exe", error);
  return error ? std::string() : target.string();
}

std::vector<ApplicationEntry> installedEntries() {
  std::vector<ApplicationEntry> entries;
  GList* all = g_app_info_get_all();
  for (GList* item = all; item; item = item->next) {
    auto* info = static_cast<GAppInfo*>(item->data);
    if (!G_IS_DESKTOP_APP_INFO(info)) {
      continue;
    }
    ApplicationEntry entry;
    const char* id = g_app_info_get_id(info);
    const char* name = g_app_info_get_name(info);
    const char* wmClass = g_desktop_app_info_get_startup_wm_class(G_DESKTOP_APP_INFO(info));
    const char* program = g_app_info_get_executable(info);
    entry.id = id ? id : "";
    entry.name = name ? name : "";
    entry.startupWMClass = wmClass ? wmClass : "";
    // A bare program name is looked up in PATH first; one not found there is kept as written.
    if (program && *program) {
      GCharPtr found(g_find_program_in_path(program));
      entry.executable = canonical(found ? found.get() : program);
    }
    entries.push_back(std::move(entry));
  }
  // Frees the list and its references, including entries skipped above; what is kept was copied
  // into strings.
  g_list_free_full(all, g_object_unref);
  return entries;
}

}  // namespace

std::optional<ApplicationIdentity> frontmostApplicationIdentity(PrivateXConnection& connection) {
  auto active = activeWindow(connection);
  if (!active) {
    return std::nullopt;
  }
  ApplicationIdentity application;
  application.processId = active->processId;
  XClassHint hint{};
  // Without a class hint the identity still goes out with its process id, and both class strings
  // stay empty. Xlib allocates the two strings, so they are freed after copying.
  if (XGetClassHint(connection.display(), Window(active->window), &hint)) {
    application.wmClassInstance = hint.res_name ? hint.res_name : "";
    application.wmClassName = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return application;
}

std::optional<std::string> applicationName(const ApplicationIdentity& application,
                                           const std::string& processExecutable,
                                           const std::vector<ApplicationEntry>& entries) {
  // Entries without a name are passed over, so a nameless match does not hide a later usable one.
  // The pointer refers into the entries, and the name is copied out before returning.
  auto first = [&](auto matches) -> const ApplicationEntry* {
    auto found = std::find_if(entries.begin(), entries.end(), [&](const ApplicationEntry& entry) {
      return !entry.name.empty() && matches(entry);
    });
    return found == entries.end() ? nullptr : &*found;
  };
  const ApplicationEntry* entry = first([&](const ApplicationEntry& e) {
    return sameClass(e.startupWMClass, application.wmClassName) ||
           sameClass(e.startupWMClass, application.wmClassInstance);
  });
  // Both sides went through canonical, so they are compared as resolved paths.
  if (!entry && !processExecutable.empty()) {
    std::string executable = canonical(processExecutable);
    entry = first([&](const ApplicationEntry& e) { return e.executable == executable; });
  }
  // The loosest rule comes last: class "Evince" matches "org.gnome.Evince.desktop" by its last
  // part.
  if (!entry) {
    entry = first([&](const ApplicationEntry& e) {
      return idNamesClass(e.id, application.wmClassName) ||
             idNamesClass(e.id, application.wmClassInstance);
    });
  }
  if (entry) {
    return entry->name;
  }
  if (!application.wmClassName.empty()) {
    return application.wmClassName;
  }
  return std::nullopt;
}

std::optional<std::string> applicationName(const ApplicationIdentity& application) {
  std::string executable = application.processId ? executableOf(*application.processId) : "";
  return applicationName(application, executable, installedEntries());
}

}  // namespace brindlet
