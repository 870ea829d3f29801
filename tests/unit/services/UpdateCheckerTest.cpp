/*
 * Tests the update check against a small HTTP server in the same process, and the rule that
 * decides which links may go to the browser. A test stores an answer for a path, then checkNow
 * sends a request as version 1.1.5 and turns the main loop until the outcome arrives. The server
 * is driven by that same loop, so it replies only while the loop turns. The link test needs no
 * server: it compares the address that would be opened, or its absence, with a table.
 */
#include "UpdateChecker.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <map>

#include "MainLoopRun.h"

namespace brindlet {
namespace {

using testing::runUntil;
using UpdateChecker::Outcome;

// The product's repository page on the code host, e.g. https://github.com/owner/Brindlet.
std::string repositoryPage() {
  // Built from the configured hosts and owner, so the expectations follow a change of settings;
  // the repository name alone is fixed.
  const auto& h = UpdateChecker::hosts();
  return "https://" + h.codeWebHost + "/" + h.owner + "/Brindlet";
}

// A release server on 127.0.0.1: each path answers with a status and a body, or never.
class ReleaseServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool never = false;
  };

  ReleaseServer() : server_(soup_server_new(nullptr, nullptr)) {
    // A null path makes the handler serve all paths. It receives this object's address, so the
    // object must stay where it is while the server runs.
    soup_server_add_handler(server_, nullptr, handle, this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system pick a free one, so test runs side by side do not collide; the real
    // number is read back from the server's address list.
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ReleaseServer() {
    // Stops the listening, which the test without a server relies on to get a dead port.
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }

  std::string url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void answer(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }
  const std::map<std::string, std::string>& lastHeaders() const { return lastHeaders_; }

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer data) {
    auto* self = static_cast<ReleaseServer*>(data);
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    // Cleared for each request, so the map describes the latest one and not a mixture.
    self->lastHeaders_.clear();
    for (const char* name : {"User-Agent", "Accept"}) {
      const char* value = soup_message_headers_get_one(headers, name);
      // An absent header is stored as an empty string, so looking it up with at() gives a failed
      // comparison instead of an exception.
      self->lastHeaders_[name] = value ? value : "";
    }
    const auto found = self->answers_.find(path);
    if (found == self->answers_.end()) {
      // A path with no stored answer gets a server error, so a mistyped path cannot pass for a
      // valid release.
      soup_server_message_set_status(message, 500, nullptr);
      return;
    }
    if (found->second.never) {
      // Nothing resumes the paused message, so the client's own deadline has to end the request.
      soup_server_message_pause(message);
      return;
    }
    soup_server_message_set_status(message, found->second.status, nullptr);
    // The body is copied because libsoup sends it after the handler has returned.
    soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY,
                                     found->second.body.data(), found->second.body.size());
  }

  SoupServer* server_;
  unsigned port_ = 0;
  std::map<std::string, Answer> answers_;
  std::map<std::string, std::string> lastHeaders_;
};

Outcome checkNow(const std::string& endpoint, double deadline = 10) {
  std::optional<Outcome> outcome;
  UpdateChecker::checkAgainst(endpoint, deadline, "1.1.5",
                              [&](Outcome result) { outcome = std::move(result); });
  // The loop has not turned yet, so a completion that had already run would have been called from
  // inside checkAgainst.
  EXPECT_FALSE(outcome.has_value()) << "the completion must run on a later turn";
  // The wait of 30 s is longer than the deadlines in use here, so a silent server shows up as the
  // checker's error and not as a timeout of the test.
  EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }, 30));
  return outcome.value_or(Outcome{});
}

TEST(UpdateCheckerTest, EndpointAndFallbackPageFollowTheSettings) {
  const auto& h = UpdateChecker::hosts();
  EXPECT_EQ(UpdateChecker::endpoint(),
            "https://" + h.codeApiHost + "/repos/" + h.owner + "/Brindlet/releases/latest");
  EXPECT_EQ(UpdateChecker::fallbackReleasePage(), repositoryPage() + "/releases");
}

TEST(UpdateCheckerTest, EachResponseGivesItsOutcome) {
  struct Case {
    const char* name;
    ReleaseServer::Answer answer;
    std::string status;
    std::optional<std::string> latest;
    std::optional<std::string> page;
  };
  const std::string releasePage = repositoryPage() + "/releases/tag/v1.2.0";
  const std::string fallback = UpdateChecker::fallbackReleasePage();
  // A release document padded to `bytes` with white space.
  const auto padded = [](std::size_t bytes) {
    // The document itself is 21 bytes long; a smaller size would wrap the unsigned subtraction
    // below. Trailing white space is still valid JSON, so the two padded cases differ in size
    // alone: 1,048,576 bytes pass and one more is an error.
    std::string body = R"({"tag_name":"v1.2.0"})";
    return body + std::string(bytes - body.size(), ' ');
  };
  const std::vector<Case> cases{
      {"newer",
       {200, R"({"tag_name":"v1.2.0","html_url":")" + releasePage + R"("})"},
       "available",
       "v1.2.0",
       releasePage},
      {"equal", {200, R"({"tag_name":"1.1.5"})"}, "upToDate", "1.1.5", fallback},
      {"nightly",
       {200, R"({"tag_name":"nightly","html_url":")" + releasePage + R"("})"},
       "upToDate",
       "nightly",
       releasePage},
      {"notFound", {404, R"({"tag_name":"v9.0.0"})"}, "error", std::nullopt, std::nullopt},
      {"array", {200, R"([{"tag_name":"v9.0.0"}])"}, "error", std::nullopt, std::nullopt},
      {"numericTag", {200, R"({"tag_name":120})"}, "error", std::nullopt, std::nullopt},
      {"notJson", {200, "<html>"}, "error", std::nullopt, std::nullopt},
      {"oneMebibyte", {200, padded(1024 * 1024)}, "available", "v1.2.0", fallback},
      {"overOneMebibyte", {200, padded(1024 * 1024 + 1)}, "error", std::nullopt, std::nullopt},
      {"otherHost",
       {200, R"({"tag_name":"v1.2.0","html_url":"https://example.com/x"})"},
       "available",
       "v1.2.0",
       fallback},
      {"plainHttp",
       {200, R"({"tag_name":"v1.2.0","html_url":"http://)" + releasePage.substr(8) + R"("})"},
       "available",
       "v1.2.0",
       fallback},
  };
  ReleaseServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.answer(std::string("/") + c.name, c.answer);
    const Outcome outcome = checkNow(server.url(std::string("/") + c.name));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.currentVersion, "1.1.5");
    EXPECT_EQ(outcome.latestVersion, c.latest);
    EXPECT_EQ(outcome.releaseUrl, c.page);
    EXPECT_EQ(outcome.message, std::nullopt);
  }
  EXPECT_EQ(server.lastHeaders().at("User-Agent"), "Brindlet/1.1.5");
  EXPECT_EQ(server.lastHeaders().at("Accept"), "application/vnd.github+json");
}

TEST(UpdateCheckerTest, AServerThatNeverAnswersGivesAnErrorAtTheDeadline) {
  ReleaseServer server;
  // With never set, the status and the empty body are not used.
  server.answer("/silent", {200, "", true});
  const gint64 start = g_get_monotonic_time();
  const Outcome outcome = checkNow(server.url("/silent"), 0.3);
  EXPECT_EQ(outcome.status, "error");
  EXPECT_EQ(outcome.latestVersion, std::nullopt);
  // The clock counts microseconds, so 300000 is the 0.3 s deadline. This lower bound shows that
  // the request was really waiting and did not fail early.
  EXPECT_GE(g_get_monotonic_time() - start, 300000);
}

TEST(UpdateCheckerTest, NoServerAtAllGivesAnError) {
  // A port nobody listens on: the server is gone before the request.
  std::string url;
  {
    ReleaseServer server;
    // The address is copied out while the server still knows its port; the block then closes it.
    url = server.url("/gone");
  }
  EXPECT_EQ(checkNow(url).status, "error");
}

TEST(UpdateCheckerTest, AllowListAdmitsOnlyTheRepositoryAndTheWebSite) {
  const std::string repo = repositoryPage();
  const std::string websiteHost = UpdateChecker::hosts().websiteHost;
  const std::string site = "https://" + websiteHost;
  const std::string webHost = UpdateChecker::hosts().codeWebHost;
  const std::string repoPath = repo.substr(8 + webHost.size());  // "/owner/Brindlet"
  struct Row {
    std::string link;
    std::optional<std::string> opened;  // what the browser is handed; nothing when refused
  };
  const auto same = [](const std::string& link) { return Row{link, link}; };
  const auto refused = [](const std::string& link) { return Row{link, std::nullopt}; };
  // Rows built with same demand the link back unchanged, including the capital in the host and an
  // explicit :443. Dot segments are resolved first: "/releases/../tag/v1" stays in the repository
  // and opens as "/tag/v1", while "/../../someone/else" leaves it and is refused, also when the
  // dots are percent-encoded. "Evil" glued to the repository name shows that a matching prefix
  // must end at a path boundary. substr(5) drops "https" so that another scheme can be put in
  // front.
  const std::vector<Row> rows{
      same(UpdateChecker::fallbackReleasePage()),
      same(repo),
      same(repo + "/"),
      same(repo + "/releases/tag/v1.2.0?x=1#notes"),
      same(repo + "/a%20b?q=%26x"),
      same("https://" + std::string(1, static_cast<char>(std::toupper(webHost[0]))) +
           webHost.substr(1) + repoPath),
      {repo + "/releases/../tag/v1", repo + "/tag/v1"},
      refused("http" + repo.substr(5)),
      refused("HTTPS" + repo.substr(5)),
      refused(repo + "Evil"),
      refused(repo + "Evil/releases"),
      refused(repo + "/../../someone/else"),
      refused(repo + "/%2E%2E/%2e%2e/someone/else"),
      refused("https://" + webHost + "/someone/else"),
      refused("https://" + webHost + "/"),
      refused("https://" + webHost + ".evil.test" + repoPath),
      refused("https://evil.test/?next=" + repo),
      // GLib reads these as user info and an allowed host; a browser opens evil.example.
      refused("https://evil.example\\@" + webHost + repoPath),
      refused("https://evil.example\\@" + websiteHost + "/"),
      refused("https://evil.example%5C@" + websiteHost + "/"),
      refused("https://evil.example%5c@" + webHost + repoPath),
      refused("https://user@" + webHost + repoPath),
      refused("https://user:secret@" + websiteHost + "/"),
      refused("https://@" + websiteHost + "/"),
      refused(repo + "/..\\..\\someone"),
      refused("https:\\\\" + websiteHost + "/"),
      // Hosts that only start with an allowed one.
      refused("https://" + websiteHost + ".evil.test/"),
      refused("https://" + websiteHost + "evil.test/"),
      refused("https://" + webHost + "evil.test" + repoPath),
      // Another port is another server: only the scheme's own.
      refused("https://" + webHost + ":22" + repoPath),
      refused(site + ":8443/"),
      refused(site + ":0/"),
      refused(site + ":80/"),
      same(site + ":443/"),
      same("https://" + webHost + ":443" + repoPath),
      {site + ":/", site + "/"},
      same(site + "/"),
      same(site + "/anything/at/all?q=1"),
      refused("https://WWW." + websiteHost + "/"),
      refused("http://" + websiteHost + "/"),
      refused("not a url"),
      refused(""),
      refused("https://"),
      refused("//" + webHost + repoPath),
  };
  for (const auto& row : rows) {
    EXPECT_EQ(UpdateChecker::isAllowedExternalURL(row.link), row.opened) << row.link;
  }
}

}  // namespace
}  // namespace brindlet
