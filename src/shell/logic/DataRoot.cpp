#include "DataRoot.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace brindlet {

std::filesystem::path chooseDataRoot(bool testing, const std::filesystem::path& userDataRoot,
                                     const std::filesystem::path& temporaryDirectory) {
  if (!testing) {
    return userDataRoot;
  }
  const std::unique_ptr<char, decltype(&g_free)> uuid(g_uuid_string_random(), &g_free);
  std::string name = uuid.get();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return temporaryDirectory / ("Brindlet-Smoke-" + name);
}

}  // namespace brindlet
