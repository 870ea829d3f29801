#pragma once

// Asks the code host for the product's latest release and compares it with the running
// version; decides which outside links the application may open. Holds no state.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brindlet::UpdateChecker {

struct Outcome {
  std::string status;  // "available", "upToDate" or "error"
  std::string currentVersion;
  std::optional<std::string> latestVersion;  // the release's tag exactly as received
  std::optional<std::string> releaseUrl;
  std::optional<std::string> message;  // never set by the check
};

using Completion = std::function<void(Outcome)>;

// Build settings (CMake cache entries BRINDLET_CODE_API_HOST, BRINDLET_CODE_WEB_HOST,
// BRINDLET_REPOSITORY_OWNER, BRINDLET_WEBSITE_HOST).
struct Hosts {
  std::string codeApiHost;
  std::string codeWebHost;
  std::string owner;
  std::string websiteHost;
};
const Hosts& hosts();

// The request's deadline, in seconds.
inline constexpr double deadlineSeconds = 10;

// https://<api host>/repos/<owner>/Brindlet/releases/latest
const std::string& endpoint();
// https://<web host>/<owner>/Brindlet/releases
const std::string& fallbackReleasePage();

// Returns at once; `completion` runs exactly once, on the main thread, on a later turn of the
// main loop.
void check(const std::string& currentVersion, Completion completion);

// `check` against another endpoint with another deadline: for tests only.
void checkAgainst(const std::string& endpointURL, double deadline,
                  const std::string& currentVersion, Completion completion);

// The link as checked (re-serialised, dot segments resolved) when it may be opened in the
// user's browser: https on the code host's web host within the repository, or anywhere on the
// product's web site, on https's own port. Links with user information or a backslash are
// refused.
std::optional<std::string> isAllowedExternalURL(std::string_view text);

}  // namespace brindlet::UpdateChecker
