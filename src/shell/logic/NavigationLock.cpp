#include "NavigationLock.h"

#include <algorithm>
#include <cctype>

#include "FileURI.h"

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

// No host, or "localhost" in any case.
bool isLocalHost(const std::string& host) {
  const std::string localhost = "localhost";
  return host.empty() || std::equal(host.begin(), host.end(), localhost.begin(), localhost.end(),
                                    [](char a, char b) {
                                      return std::tolower(static_cast<unsigned char>(a)) == b;
                                    });
}

}  // namespace

bool isNavigationAllowed(const std::string& uri, const std::filesystem::path& root) {
  if (root.empty() || !root.is_absolute()) {
    return false;
  }
  // Only the path decides: drop the query and fragment, which are no part of the file's path.
  const auto file = fileURIParts(uri.substr(0, uri.find_first_of("?#")));
  if (!file || !isLocalHost(file->host)) {
    return false;  // not a local file URI (http, data, another host, malformed escapes)
  }

  std::string prefix = standardized(root) + "/";
  std::string candidate = standardized(file->path);
  return candidate.size() > prefix.size() && candidate.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace brindlet
