#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "BridgeScripts.h"
#include "GuiTestSupport.h"
#include "MainQueue.h"
#include "NavigationLock.h"
#include "NotePanel.h"
#include "WebView.h"
#include "WebViewInternals.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::fileURI;
using testing::runUntil;

const std::filesystem::path kFixtures = std::filesystem::path(BRINDLET_FIXTURES_DIR) / "web";
const std::filesystem::path kRoot = kFixtures / "ui";

struct Post {
  json body;
  bool mainFrame;
};

// A web view inside a panel, loaded with the fixture page under the navigation lock.
class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.setContent(&view);
    panel.orderFrontRegardless();
    view.setOnMessage([this](const json& body, bool mainFrame) {
      posts.push_back({body, mainFrame});
    });
    view.setNavigationPredicate([this](const std::string& uri) {
      asked.push_back(uri);
      return isNavigationAllowed(uri, kRoot);
    });
    view.loadFileURI(fileURI(kRoot / "index.html"));
    ASSERT_TRUE(waitFor("ready"));
  }

  void TearDown() override { panel.close(); }

  // Waits for the next post of `type` after those already seen, and returns its index.
  std::optional<size_t> waitFor(const std::string& type, double seconds = 15) {
    size_t start = seen;
    std::optional<size_t> found;
    runUntil(
        [&] {
          for (size_t i = start; i < posts.size(); ++i) {
            if (posts[i].body.value("type", "") == type) {
              found = i;
              return true;
            }
          }
          return false;
        },
        seconds);
    if (found) {
      seen = *found + 1;
    }
    return found;
  }

  // The "n" of every "order" post so far, once there are `count` of them.
  std::vector<int> orderOnceThereAre(std::size_t count, double seconds) {
    std::vector<int> order;
    runUntil(
        [&] {
          order.clear();
          for (const Post& post : posts) {
            if (post.body.value("type", "") == "order") {
              order.push_back(post.body["n"].get<int>());
            }
          }
          return order.size() == count;
        },
        seconds);
    return order;
  }

  NotePanel panel{Rect{0, 0, 400, 300}};
  WebView view;
  std::vector<Post> posts;
  std::vector<std::string> asked;
  size_t seen = 0;
};

TEST_F(WebViewTest, ReadyComesFromTheMainFrameOfTheFanPage) {
  const Post& ready = posts.at(seen - 1);
  EXPECT_TRUE(ready.mainFrame);
  EXPECT_EQ(ready.body["mode"], "rail");
  EXPECT_EQ(view.uri(), fileURI(kRoot / "index.html"));
}

TEST_F(WebViewTest, MessagesArriveIntactWhateverTheirStringsHold) {
  json payload = {
      {"quotes", "\"double\" and 'single' and `back`"},
      {"backslashes", "C:\\path\\n\\\\ end\\"},
      {"script", "</script><script>window.broken = true</script>"},
      {"separators", "line\u2028para\u2029end"},
      {"controls", std::string("nul\0tab\tnl\n", 11)},
      {"unicode", "中文 ✓ 😀"},
      {"nested", {{"list", {1, 2.5, -3e100, true, false, nullptr}}, {"empty", json::object()}}},
      {"injection", "'); window.brindletReceive = null; ('"},
  };
  view.callReceive({{"type", "echo"}, {"payload", payload}});
  auto echo = waitFor("echo");
  ASSERT_TRUE(echo);
  EXPECT_EQ(posts[*echo].body["payload"], payload);
  EXPECT_TRUE(posts[*echo].mainFrame);

  // The page still works afterwards: nothing in the message ran as script.
  view.callReceive({{"type", "echo"}, {"payload", "again"}});
  auto again = waitFor("echo");
  ASSERT_TRUE(again);
  EXPECT_EQ(posts[*again].body["payload"], "again");
}

// Posts near the size bound are parsed away from the main loop; the small posts the page makes
// after one still arrive after it, and the bytes arrive as the page wrote them.
TEST_F(WebViewTest, APostNearTheSizeBoundKeepsItsPlaceAmongSmallOnes) {
  view.evaluateScript(
      "(() => { const post = (m) => window.webkit.messageHandlers.brindlet.postMessage(m);"
      " post({type: 'order', n: 0}); post({type: 'order', n: 1, pad: '\u00e9'.repeat(500000)});"
      " for (let n = 2; n < 6; n++) post({type: 'order', n});"
      " post({type: 'order', n: 6, pad: 'x'.repeat(1000000)}); post({type: 'order', n: 7});"
      " return true; })()",
      [](std::optional<json>, const std::string&) {});
  EXPECT_EQ(orderOnceThereAre(8, 30), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  for (const Post& post : posts) {
    if (post.body.value("type", "") == "order" && post.body["n"] == 1) {
      EXPECT_EQ(post.body["pad"].get<std::string>(), [] {
        std::string text;
        for (int i = 0; i < 500000; ++i) {
          text += "\u00e9";
        }
        return text;
      }());
    }
  }
}

// WebKit builds each body on our main thread before we see it: a burst of large posts reaches
// us one at a time (nothing taken behind one before it is handed on), small ones between them
// in their places.
TEST_F(WebViewTest, LargePostsReachUsOneAtATimeInThePagesOrder) {
  std::size_t mostWaiting = 0;
  view.setOnMessage([this, &mostWaiting](const json& body, bool mainFrame) {
    mostWaiting = std::max(mostWaiting, webViewPostsWaiting(view));
    posts.push_back({body, mainFrame});
  });
  view.evaluateScript(
      "(() => { const post = (m) => window.webkit.messageHandlers.brindlet.postMessage(m);"
      " const pad = 'x'.repeat(1000000);"
      " for (let n = 0; n < 24; n += 3) {"
      "   post({type: 'order', n, pad}); post({type: 'order', n: n + 1, pad});"
      "   post({type: 'order', n: n + 2}); }"
      " return true; })()",
      [](std::optional<json>, const std::string&) {});
  std::vector<int> expected(24);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(orderOnceThereAre(24, 60), expected);
  EXPECT_EQ(mostWaiting, 0u);
}

// A burst of small posts reaches us a window at a time: WebKit builds every post that has come
// in before our handler runs, so a burst delivered in one turn of the main loop holds it up.
TEST_F(WebViewTest, ABurstOfSmallPostsReachesUsOverSeveralTurnsOfTheMainLoop) {
  struct Turns {
    std::size_t inThisTurn = 0;
    std::size_t most = 0;
    bool endWatched = false;
  } turns;
  std::size_t received = 0;
  view.setOnMessage([&](const json& body, bool) {
    if (body.value("type", "") != "burst") {
      return;
    }
    ++received;
    turns.most = std::max(turns.most, ++turns.inThisTurn);
    if (!turns.endWatched) {
      // Runs once the main loop has finished what it is dispatching now.
      turns.endWatched = true;
      g_idle_add_full(
          G_PRIORITY_HIGH,
          [](gpointer data) {
            auto* watched = static_cast<Turns*>(data);
            watched->inThisTurn = 0;
            watched->endWatched = false;
            return G_SOURCE_REMOVE;
          },
          &turns, nullptr);
    }
  });
  view.evaluateScript(
      "(() => { for (let n = 0; n < 300; n++)"
      "   window.webkit.messageHandlers.brindlet.postMessage({type: 'burst', n});"
      " return true; })()",
      [](std::optional<json>, const std::string&) {});
  ASSERT_TRUE(runUntil([&] { return received == 300; }, 20)) << received << " of 300 arrived";
  EXPECT_LE(turns.most, kMostPostsUnanswered) << "posts handed over in one turn";
}

// This process's resident size in bytes.
long residentBytes() {
  malloc_trim(0);  // freed memory the allocator kept is not ours
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

TEST_F(WebViewTest, PushedMessagesLeaveNothingBehind) {
  const std::string text(2048, 'x');
  const auto push = [&](int count) {
    for (int i = 0; i < count; ++i) {
      view.callReceive({{"type", "updateText"}, {"text", text}});
    }
    // Answered after everything pushed before it.
    view.callReceive({{"type", "echo"}, {"payload", "done"}});
    ASSERT_TRUE(waitFor("echo", 60));
  };
  push(2000);  // the page, its caches and the allocator settle first
  // A leak grows in every round; the web engine's own bookkeeping moves by a few hundred
  // kilobytes either way.
  long smallest = std::numeric_limits<long>::max();
  for (int round = 0; round < 3; ++round) {
    const long before = residentBytes();
    push(2000);
    smallest = std::min(smallest, residentBytes() - before);
  }
  EXPECT_LT(smallest, 1024L * 1024L);
}

// WebKit converts a call's arguments on our main loop: a long message goes over several turns
// (others run between its pieces), and the page still gets it whole, in its place among the
// messages around it, whatever characters the cuts fall between. The page handles it on a task
// after the one that parsed it, so the web process answers other calls between the two.
TEST_F(WebViewTest, ALongMessageGoesInPiecesOverSeveralTurnsAndArrivesWholeInItsPlace) {
  std::string payload;
  for (int i = 0; i < 60000; ++i) {
    payload += "a\u00e9\U0001F600";  // one, two and four bytes
  }
  view.callReceive({{"type", "echo"}, {"payload", "before"}});
  view.callReceive({{"type", "echo"}, {"payload", payload}});
  view.callReceive({{"type", "echo"}, {"payload", "after"}});
  EXPECT_GT(webViewPiecesWaiting(view), 0u);
  std::optional<std::size_t> waitingOnTheNextTurn;
  const ScheduledWork nextTurn =
      MainQueue::async([&] { waitingOnTheNextTurn = webViewPiecesWaiting(view); });
  std::vector<json> echoed;
  runUntil(
      [&] {
        echoed.clear();
        for (const Post& post : posts) {
          if (post.body.value("type", "") == "echo") {
            echoed.push_back(post.body);
          }
        }
        return echoed.size() == 3;
      },
      30);
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[0]["payload"], "before");
  EXPECT_TRUE(echoed[1]["payload"] == payload) << "the long message arrived changed";
  EXPECT_EQ(echoed[1]["inTheParsingTask"], false);
  EXPECT_EQ(echoed[2]["payload"], "after");
  ASSERT_TRUE(waitingOnTheNextTurn);
  EXPECT_GT(*waitingOnTheNextTurn, 0u);
  EXPECT_EQ(webViewPiecesWaiting(view), 0u);
}

TEST_F(WebViewTest, PostsFromASubFrameAreMarkedAsSuch) {
  view.callReceive({{"type", "frame"}, {"url", "frame.html"}});
  auto fromFrame = waitFor("fromFrame");
  ASSERT_TRUE(fromFrame);
  EXPECT_FALSE(posts[*fromFrame].mainFrame);
  // Large bodies come from the top frame alone: frames sending one each at once would pile
  // them up in one turn of our main loop.
  EXPECT_TRUE(std::none_of(posts.begin(), posts.end(), [](const Post& post) {
    return post.body.value("type", "") == "largeFromFrame";
  }));
}

TEST_F(WebViewTest, NavigationLockCancelsWhatLiesOutsideTheRoot) {
  // Each is tried in turn; WebKit itself may stop some before asking (http from a file page).
  // The last navigation is allowed and reloads the page in tray mode; navigations are
  // decided in order, so by its "ready" any refused one would have loaded already.
  for (const std::string url :
       {"../ui2/index.html", "../outside.html", "http://127.0.0.1:9/", "data:text/html,<p>x</p>"}) {
    size_t before = asked.size();
    view.callReceive({{"type", "navigate"}, {"url", url}});
    runUntil([&] { return asked.size() > before; }, 10);
  }
  EXPECT_NE(std::find(asked.begin(), asked.end(), fileURI(kFixtures / "ui2" / "index.html")),
            asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), fileURI(kFixtures / "outside.html")),
            asked.end());
  view.callReceive({{"type", "navigate"}, {"url", "index.html?mode=tray"}});
  auto ready = waitFor("ready");
  ASSERT_TRUE(ready);
  EXPECT_EQ(posts[*ready].body["mode"], "tray");
  EXPECT_EQ(posts[*ready].body["page"], "index");
  for (const Post& post : posts) {
    EXPECT_EQ(post.body.value("page", "index"), "index") << post.body.dump();
  }
  EXPECT_EQ(view.uri(), fileURI(kRoot / "index.html", "mode=tray"));
}

TEST_F(WebViewTest, AfterTheWebProcessEndsAReloadBringsTheBridgeBack) {
  bool terminated = false;
  view.setOnWebProcessTerminated([&] {
    terminated = true;
    view.reload();
  });
  view.terminateWebProcess();
  ASSERT_TRUE(runUntil([&] { return terminated; }));
  ASSERT_TRUE(waitFor("ready"));

  view.callReceive({{"type", "echo"}, {"payload", "after reload"}});
  auto echo = waitFor("echo");
  ASSERT_TRUE(echo);
  EXPECT_EQ(posts[*echo].body["payload"], "after reload");
}

TEST_F(WebViewTest, ScriptsReturnJsonOrTheirError) {
  std::optional<json> value;
  std::string error;
  bool done = false;
  auto collect = [&](std::optional<json> v, const std::string& e) {
    value = std::move(v);
    error = e;
    done = true;
  };

  view.evaluateScript("({mode, sum: 1 + 2, list: [true, null]})", collect);
  ASSERT_TRUE(runUntil([&] { return done; }));
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, json({{"mode", "rail"}, {"sum", 3}, {"list", {true, nullptr}}}));

  done = false;
  view.evaluateScript("undefined", collect);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(value, json(nullptr));

  done = false;
  view.evaluateScript("throw new Error('boom')", collect);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_FALSE(value);
  EXPECT_NE(error.find("boom"), std::string::npos) << error;
}

TEST_F(WebViewTest, SnapshotIsAPng) {
  std::optional<std::vector<std::uint8_t>> png;
  std::string error;
  bool done = false;
  view.snapshotPNG([&](std::optional<std::vector<std::uint8_t>> p, const std::string& e) {
    png = std::move(p);
    error = e;
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done; }));
  ASSERT_TRUE(png) << error;
  ASSERT_GT(png->size(), 8u);
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
}

TEST_F(WebViewTest, UnregisteredHandlerDeliversNothing) {
  view.unregisterMessageHandler();
  view.callReceive({{"type", "echo"}, {"payload", "lost"}});
  EXPECT_FALSE(waitFor("echo", 1.5));
}

TEST_F(WebViewTest, PointerMovesArriveInPageCoordinatesAndLeavingClearsThem) {
  std::vector<std::optional<Point>> points;
  view.setOnPointerMoved([&](std::optional<Point> point) { points.push_back(point); });
  // The panel lies at the bottom-left of the 800 pt high screen: its top edge is root y 500.
  ASSERT_TRUE(testing::runCommand("xdotool mousemove --sync 50 520"));
  ASSERT_TRUE(runUntil([&] { return !points.empty() && points.back() == Point{50, 20}; }, 10));
  ASSERT_TRUE(testing::runCommand("xdotool mousemove --sync 900 100"));
  ASSERT_TRUE(runUntil([&] { return !points.back(); }, 10));
}

// Counts the emissions of a web view signal, whoever handles them; for "script-dialog" it also
// keeps the dialog types in order.
class SignalWatch {
 public:
  explicit SignalWatch(const char* name)
      : signal_(g_signal_lookup(name, WEBKIT_TYPE_WEB_VIEW)),
        hook_(g_signal_add_emission_hook(signal_, 0, record, this, nullptr)) {}
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  ~SignalWatch() { g_signal_remove_emission_hook(signal_, hook_); }

  int count = 0;
  std::vector<WebKitScriptDialogType> dialogTypes;

 private:
  static gboolean record(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* watch = static_cast<SignalWatch*>(data);
    ++watch->count;
    if (count > 1 && G_VALUE_HOLDS(&values[1], WEBKIT_TYPE_SCRIPT_DIALOG)) {
      auto* dialog = static_cast<WebKitScriptDialog*>(g_value_get_boxed(&values[1]));
      watch->dialogTypes.push_back(webkit_script_dialog_get_dialog_type(dialog));
    }
    return TRUE;  // stay installed
  }

  guint signal_;
  gulong hook_;
};

// Windows a dialog or chooser would add; the tooltip of a hovered input is no such window.
size_t toplevelWindowCount() {
  GList* windows = gtk_window_list_toplevels();
  size_t count = 0;
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (gtk_window_get_window_type(GTK_WINDOW(item->data)) == GTK_WINDOW_TOPLEVEL) {
      ++count;
    }
  }
  g_list_free(windows);
  return count;
}

// alert acts as OK, confirm and prompt as cancel, and window.open opens nothing; the script goes
// on at once, so nothing waits on a dialog the user would have to answer.
TEST_F(WebViewTest, ScriptDialogsAnswerAtOnceAndOpenNoWindow) {
  SignalWatch dialogs("script-dialog");
  const size_t windowsBefore = toplevelWindowCount();
  view.callReceive({{"type", "dialogs"}});
  auto answered = waitFor("dialogs");
  ASSERT_TRUE(answered);
  const json& body = posts[*answered].body;
  EXPECT_EQ(body["alerted"], true);
  EXPECT_EQ(body["confirmed"], false);
  EXPECT_EQ(body["prompted"], nullptr);
  EXPECT_EQ(body["windowOpened"], false);
  EXPECT_EQ(dialogs.dialogTypes, (std::vector<WebKitScriptDialogType>{
                                     WEBKIT_SCRIPT_DIALOG_ALERT, WEBKIT_SCRIPT_DIALOG_CONFIRM,
                                     WEBKIT_SCRIPT_DIALOG_PROMPT}));
  testing::spin(0.3);  // a fixed wait: no dialog window must open
  EXPECT_EQ(toplevelWindowCount(), windowsBefore);
}

// A click on a file input asks for a file chooser, which is refused; a page holding on in
// beforeunload is left all the same.
TEST_F(WebViewTest, FileInputsOpenNothingAndBeforeUnloadLetsThePageGo) {
  SignalWatch fileChoosers("run-file-chooser");
  SignalWatch dialogs("script-dialog");
  view.callReceive({{"type", "fileInput"}});
  ASSERT_TRUE(waitFor("fileInputShown"));
  const size_t windowsBefore = toplevelWindowCount();
  // The panel lies at the bottom-left of the 800 pt high screen: its top edge is root y 500.
  ASSERT_TRUE(testing::runCommand("xdotool mousemove --sync 200 650 click 1"));
  ASSERT_TRUE(waitFor("fileInputClicked"));
  ASSERT_TRUE(runUntil([&] { return fileChoosers.count == 1; }, 10));
  testing::spin(0.5);  // a fixed wait: no file chooser window must open
  EXPECT_EQ(toplevelWindowCount(), windowsBefore);

  // The click gave the page the user activation that beforeunload prompts need.
  view.callReceive({{"type", "holdOnUnload"}});
  ASSERT_TRUE(waitFor("holding"));
  view.callReceive({{"type", "navigate"}, {"url", "index.html?mode=tray"}});
  auto ready = waitFor("ready");
  ASSERT_TRUE(ready);
  EXPECT_EQ(posts[*ready].body["mode"], "tray");
  EXPECT_EQ(dialogs.dialogTypes,
            std::vector<WebKitScriptDialogType>{WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM});
  EXPECT_EQ(toplevelWindowCount(), windowsBefore);
}

TEST(WebViewLifetime, ViewMayGoBeforeItsPanel) {
  NotePanel panel(Rect{0, 0, 100, 100});
  {
    WebView view;
    panel.setContent(&view);
    panel.orderFrontRegardless();
    ASSERT_TRUE(testing::runUntil([&] { return gtk_widget_get_mapped(webViewWidget(view)); }))
        << "the panel never showed the view";
  }
  WebView next;
  panel.setContent(&next);
  ASSERT_TRUE(testing::runUntil([&] { return gtk_widget_get_mapped(webViewWidget(next)); }))
      << "the next view never took the old one's place";
  panel.close();
}

TEST(WebViewLifetime, CallbacksAreNotCalledAfterTheViewIsGone) {
  bool called = false;
  {
    WebView view;
    view.setNavigationPredicate([](const std::string&) { return true; });
    view.loadFileURI(fileURI(kRoot / "index.html"));
    view.evaluateScript("1", [&](std::optional<json>, const std::string&) { called = true; });
  }
  testing::spin(0.5);  // a fixed wait: a script of a view that went must not answer
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace brindlet
