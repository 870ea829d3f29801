#pragma once

// A home of its own for a benchmark that runs the shell in its process: data, config and cache
// folders (and its temporary folder, where asked) in a new folder, set before GLib first reads
// them, so the user's notes and settings are never touched.

#include <glib.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace brindlet::bench {

inline std::filesystem::path makeScratchHome(const char* prefix, bool ownTemporaryFolder = false) {
  gchar* made = g_dir_make_tmp((std::string(prefix) + "-XXXXXX").c_str(), nullptr);
  std::filesystem::path home = made != nullptr ? made : "/tmp";
  g_free(made);
  for (const auto& [variable, folder] :
       {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
        std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"TMPDIR", "tmp"}}) {
    if (std::string_view(variable) == "TMPDIR" && !ownTemporaryFolder) {
      continue;
    }
    std::filesystem::create_directories(home / folder);
    g_setenv(variable, (home / folder).c_str(), TRUE);
  }
  return home;
}

}  // namespace brindlet::bench
