/*
 * Works out the application's folders from GLib's user and temporary directories and from the
 * location of the running executable.
 */
#include "AppPaths.h"

#include <glib.h>

#include <system_error>

namespace brindlet {

std::filesystem::path userDataRoot() {
  return std::filesystem::path(g_get_user_data_dir()) / "Brindlet";
}

std::filesystem::path temporaryDirectory() {
  return std::filesystem::path(g_get_tmp_dir());
}

std::filesystem::path executablePath() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    // An empty path signals failure, and resourcesDirectory then falls back to the current
    // directory.
    return {};
  }
  return executable;
}

std::filesystem::path resourcesDirectory() {
  const auto executable = executablePath();
  if (executable.empty()) {
    std::error_code error;
    // If this fails too, the path is empty and the result is the relative "resources".
    return std::filesystem::current_path(error) / "resources";
  }
  return executable.parent_path() / "resources";
}

}  // namespace brindlet
