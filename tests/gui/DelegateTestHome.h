#pragma once

// The data, config and cache folders of every delegate this test binary starts in-process: set
// before GLib first reads them, so nothing touches the real home folder, and removed at exit.

#include <glib.h>

#include <filesystem>
#include <utility>

#include "TemporaryFolder.h"

namespace brindlet::testing {

struct DelegateTestHome {
  DelegateTestHome() {
    if (folder.path().empty()) {
      return;
    }
    for (const auto& [variable, name] :
         {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
          std::pair{"XDG_CACHE_HOME", "cache"}}) {
      std::filesystem::create_directories(folder.path() / name);
      g_setenv(variable, (folder.path() / name).c_str(), TRUE);
    }
  }
  TemporaryFolder folder{"brindlet-delegate"};
};
inline const DelegateTestHome kDelegateTestHome;

}  // namespace brindlet::testing
