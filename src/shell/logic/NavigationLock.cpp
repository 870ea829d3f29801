#include "NavigationLock.h"

#include <glib.h>

#include "GLibHolders.h"

namespace brindlet {
namespace {

// Lexically normal absolute path without a trailing separator ("/a/b/../c/" -> "/a/c").
std::string standardized(const std::filesystem::path& path) {
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

}  // namespace

bool isNavigationAllowed(const std::string& uri, const std::filesystem::path& root) {
  if (root.empty() || !root.is_absolute()) {
    return false;
  }
  // Only the path decides: drop the query and fragment, which g_filename_from_uri refuses.
  std::string withoutQuery = uri.substr(0, uri.find_first_of("?#"));
  gchar* rawHost = nullptr;
  const GCharPtr decoded(g_filename_from_uri(withoutQuery.c_str(), &rawHost, nullptr));
  const GCharPtr host(rawHost);
  const bool local = decoded && (!host || g_ascii_strcasecmp(host.get(), "localhost") == 0);
  if (!local) {
    return false;  // not a local file URI (http, data, another host, malformed escapes)
  }

  std::string prefix = standardized(root) + "/";
  std::string candidate = standardized(decoded.get());
  return candidate.size() > prefix.size() && candidate.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace brindlet
