#include "UpdateChecker.h"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "GLibHolders.h"
#include "HttpFetch.h"
#include "SemVer.h"

namespace brindlet::UpdateChecker {
namespace {

constexpr std::string_view repositoryName = "Brindlet";
// The release document is a few kilobytes; a longer answer is not it.
constexpr std::size_t kMaxReleaseDocumentBytes = 1024 * 1024;
constexpr int kHttpsPort = 443;

std::string repositoryPath() {
  return std::string("/") + BRINDLET_REPOSITORY_OWNER + "/" + std::string(repositoryName);
}

Outcome outcomeFor(const std::string& currentVersion, const HttpResponse& response) {
  Outcome failed{"error", currentVersion, std::nullopt, std::nullopt, std::nullopt};
  if (!response.received || response.status < 200 || response.status > 299 || !response.body) {
    return failed;
  }
  const auto release = nlohmann::json::parse(*response.body, nullptr, false);
  if (!release.is_object() || !release.contains("tag_name") || !release["tag_name"].is_string()) {
    return failed;
  }
  const auto tag = release["tag_name"].get<std::string>();
  std::string page = fallbackReleasePage();
  if (release.contains("html_url") && release["html_url"].is_string()) {
    if (auto allowed = isAllowedExternalURL(release["html_url"].get<std::string>())) {
      page = *allowed;
    }
  }
  const bool newer = SemVer::isNewer(tag, currentVersion);
  return {newer ? "available" : "upToDate", currentVersion, tag, page, std::nullopt};
}

std::string lowercase(const char* text) {
  GCharPtr lower(g_ascii_strdown(text, -1));
  return lower.get();
}

bool isWithinRepository(std::string_view path) {
  const std::string repository = repositoryPath();
  if (!path.starts_with(repository)) {
    return false;
  }
  // "/owner/BrindletEvil" shares the prefix but is another repository.
  return path.size() == repository.size() || path[repository.size()] == '/';
}

}  // namespace

const Hosts& hosts() {
  static const Hosts configured{BRINDLET_CODE_API_HOST, BRINDLET_CODE_WEB_HOST,
                                BRINDLET_REPOSITORY_OWNER, BRINDLET_WEBSITE_HOST};
  return configured;
}

const std::string& endpoint() {
  static const std::string url = std::string("https://") + BRINDLET_CODE_API_HOST + "/repos/" +
                                 BRINDLET_REPOSITORY_OWNER + "/" + std::string(repositoryName) +
                                 "/releases/latest";
  return url;
}

const std::string& fallbackReleasePage() {
  static const std::string url =
      std::string("https://") + BRINDLET_CODE_WEB_HOST + repositoryPath() + "/releases";
  return url;
}

void check(const std::string& currentVersion, Completion completion) {
  checkAgainst(endpoint(), deadlineSeconds, currentVersion, std::move(completion));
}

void checkAgainst(const std::string& endpointURL, double deadline,
                  const std::string& currentVersion, Completion completion) {
  HttpRequest request{
      endpointURL,
      {{"User-Agent", "Brindlet/" + currentVersion}, {"Accept", "application/vnd.github+json"}},
      deadline,
      kMaxReleaseDocumentBytes};
  fetchHttp(request, [currentVersion, completion = std::move(completion)](HttpResponse response) {
    completion(outcomeFor(currentVersion, response));
  });
}

std::optional<std::string> isAllowedExternalURL(std::string_view text) {
  const std::string link(text);
  // The scheme as written: g_uri lower-cases it.
  if (!link.starts_with("https:")) {
    return std::nullopt;
  }
  // Browsers read a backslash as a slash, so "https://evil.example\@host/" would open
  // evil.example while GLib sees user info and our host. No link of ours needs one.
  if (link.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  // Encoded: escapes stay as written, so the text we hand on means what we checked.
  GUri* parsed = g_uri_parse(link.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (parsed == nullptr) {
    return std::nullopt;
  }
  const char* hostPart = g_uri_get_host(parsed);
  const std::string host = hostPart ? lowercase(hostPart) : "";
  const bool hasUserInfo = g_uri_get_userinfo(parsed) != nullptr;
  // Another port is another server on that host: only https's own (-1: none written).
  const int port = g_uri_get_port(parsed);
  const bool defaultPort = port == -1 || port == kHttpsPort;
  // "." and ".." segments already resolved as a browser resolves them, so
  // "/owner/Brindlet/../other" is judged as "/owner/other".
  const std::string path = g_uri_get_path(parsed);
  GCharPtr serialized(g_uri_to_string(parsed));
  g_uri_unref(parsed);
  if (host.empty() || hasUserInfo || !defaultPort) {
    return std::nullopt;
  }
  const bool repositoryPage = host == lowercase(BRINDLET_CODE_WEB_HOST) && isWithinRepository(path);
  if (repositoryPage || host == lowercase(BRINDLET_WEBSITE_HOST)) {
    return std::string(serialized.get());
  }
  return std::nullopt;
}

}  // namespace brindlet::UpdateChecker
