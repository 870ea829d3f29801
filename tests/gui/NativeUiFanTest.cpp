/*
 * Drives the fan page the way its host does: the fixture loads it into a panel, sends it JSON
 * messages and records what it posts back. A typical test pushes a state, takes the surfaces
 * report that follows, and compares it with the page's own elements through evaluated scripts.
 * Input is either a scripted DOM event or a real xdotool gesture, which relies on page and
 * root-window pixels being equal. The record of posts only grows, so a wait for a repeated type
 * has to start from an index taken before the action.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ImageFixtures.h"
#include "NavigationLock.h"
#include "NotePanel.h"
#include "ScriptAnswer.h"
#include "WebView.h"

// The fan page of resources/NativeUI in the real WebKit: a 900 x 360 panel at the top-left of
// the 1280 x 800 test screen, so page pixels and root-window pixels coincide.

namespace brindlet {
namespace {

using nlohmann::json;
using testing::evaluateAndWait;
using testing::fileURI;
using testing::runCommand;
using testing::runUntil;
using testing::spin;

const std::filesystem::path kPageRoot = std::filesystem::path(BRINDLET_RESOURCES_DIR) / "NativeUI";

constexpr double kScreenHeight = 800;
constexpr double kFanWidth = 900;
constexpr double kFanHeight = 360;

// The title is the first line: "alpha text\nsecond line" gives "alpha text". Without a line break
// find returns npos, and substr then takes the whole text.
json textNote(const std::string& id, const std::string& text) {
  return {{"id", id}, {"kind", "text"}, {"title", text.substr(0, text.find('\n'))}, {"text", text}};
}

// A complete state message with defaults. Keys in `extra` are merged last and win, so
// {"appearance": "paper"} replaces "glass" and leaves the rest as it was.
json state(const json& items, bool expanded, const json& extra = json::object()) {
  json message = {{"type", "state"},       {"items", items},         {"locale", "en"},
                  {"expanded", expanded},  {"reducedMotion", false}, {"focus", false},
                  {"pinned", false},       {"arming", false},        {"appearance", "glass"},
                  {"count", items.size()}, {"platform", "macos"},    {"version", "1.0.0"}};
  message.update(extra);
  return message;
}

// Whether a page point lies within a reported surface widened by `margin` on every side.
bool surfaceHolds(const json& surface, double x, double y, double margin = 0) {
  // A surface is given by its centre, its size and its turn in degrees, so the point's offset is
  // turned back into the surface's own axes and compared with half its sides. For a 100 x 20
  // surface turned by 90, a point 40 below the centre gives u = 40 and v = 0: inside, as 40 <= 50.
  // Unturned it would be outside, as 40 > 10.
  double turn = surface["angle"].get<double>() * M_PI / 180;
  double dx = x - surface["x"].get<double>();
  double dy = y - surface["y"].get<double>();
  double u = std::cos(turn) * dx + std::sin(turn) * dy;
  double v = std::cos(turn) * dy - std::sin(turn) * dx;
  return std::abs(u) <= surface["width"].get<double>() / 2 + margin &&
         std::abs(v) <= surface["height"].get<double>() / 2 + margin;
}

// A set, so comparisons ignore the order of the report; a repeated id would collapse into one,
// which is why a count has to be checked on the report itself.
std::set<std::string> idsOf(const json& surfaces) {
  std::set<std::string> ids;
  for (const json& surface : surfaces) {
    ids.insert(surface["id"].get<std::string>());
  }
  return ids;
}

// gtest builds a new fixture for each test, so every test starts with a freshly loaded page and an
// empty record of posts.
class NativeUiFanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.setContent(&view);
    panel.orderFrontRegardless();
    // Listening starts before the load; otherwise the ready post that SetUp waits for could be
    // missed.
    view.setOnMessage([this](const json& body, bool) { posts.push_back(body); });
    view.setNavigationPredicate(
        [](const std::string& uri) { return isNavigationAllowed(uri, kPageRoot); });
    view.loadFileURI(fileURI(kPageRoot / "index.html"));
    // Messages go out only after this post. A failure here is fatal, so the test body does not run
    // against a page that never loaded.
    ASSERT_TRUE(runUntil([&] { return !postsOf("ready").empty(); }, 15));
  }

  void TearDown() override { panel.close(); }

  // `from` is an index into the whole record, not into the posts of this type; a caller takes
  // posts.size() before acting and passes it here. A post without a type reads as "" and matches
  // no named type.
  std::vector<json> postsOf(const std::string& type, size_t from = 0) const {
    std::vector<json> found;
    for (size_t i = from; i < posts.size(); ++i) {
      if (posts[i].value("type", "") == type) {
        found.push_back(posts[i]);
      }
    }
    return found;
  }

  // Sends a message and returns the first post of `type` that follows it, or null.
  json sendAndWait(const json& message, const std::string& type, double seconds = 5) {
    // Taken before the message goes out, so that an older post of the same type is not mistaken
    // for the answer.
    size_t from = posts.size();
    view.callReceive(message);
    json answer;
    // The result is not checked here: on a timeout `answer` is still null, and that is what the
    // caller tests.
    runUntil(
        [&] {
          auto found = postsOf(type, from);
          if (!found.empty()) {
            answer = found.front();
          }
          return !found.empty();
        },
        seconds);
    return answer;
  }

  // Pushes a state and returns the surfaces the page reports for it.
  json push(const json& message) {
    // This is the first report after the push. The page may report again, for instance when the
    // preview opens, and tests that need the current surfaces read the last recorded report
    // instead. Without any report the failure is recorded and an empty array returned, so callers
    // can still loop over it.
    json report = sendAndWait(message, "surfaces");
    EXPECT_FALSE(report.is_null()) << "no surfaces after " << message.dump();
    return report.is_null() ? json::array() : report["surfaces"];
  }

  // A script that throws or does not answer in time records a failure and returns null. Scripts
  // that look up an element should therefore run only when it exists, even inside a polling
  // condition.
  json eval(const std::string& script) {
    auto answer = evaluateAndWait(view, script);
    EXPECT_TRUE(answer.answered);
    EXPECT_TRUE(answer.value) << script << ": " << answer.error;
    return answer.value.value_or(json());
  }

  // The centre of the first element matching `selector`, in page pixels.
  std::pair<double, double> centreOf(const std::string& selector) {
    // The selector lands inside a single-quoted JavaScript string, so quotes within it must be
    // double ones. For a turned card the rectangle is its upright bounding box, which has the same
    // centre as the card.
    json centre = eval("(()=>{const r=document.querySelector('" + selector +
                       "').getBoundingClientRect();return {x:r.x+r.width/2,y:r.y+r.height/2}})()");
    return {centre["x"].get<double>(), centre["y"].get<double>()};
  }

  // Waits until arrivals and moves have ended and the page has drawn their end. Frames come
  // slowly under Xvfb, and styles of running animations only catch up with a frame.
  void settle() {
    // Both conditions are needed: no animation is left, and no card still has a transform of its
    // own. Positions read before that may be those of a card on its way, and a pointer sent there
    // could miss.
    bool done = false;
    runUntil(
        [&] {
          done =
              eval(
                  "document.getAnimations().length === 0 && [...document.querySelectorAll("
                  "'[data-note]')].every(c => getComputedStyle(c).transform === 'none')") == true;
          return done;
        },
        10);
    EXPECT_TRUE(done) << "the fan did not settle";
  }

  // With --sync xdotool waits until the pointer has moved before it presses. The result says only
  // that the command ran; what the page made of the click has to be awaited through its posts.
  bool clickAt(double x, double y) {
    return runCommand("xdotool mousemove --sync " + std::to_string(std::lround(x)) + " " +
                      std::to_string(std::lround(y)) + " click 1");
  }

  // The panel's y counts up from the bottom of the screen: 800 - 360 = 440 puts its top edge at
  // the top of the screen.
  NotePanel panel{Rect{0, kScreenHeight - kFanHeight, kFanWidth, kFanHeight}};
  WebView view;
  std::vector<json> posts;
};

// Oldest first, so C is the front card. A has a second line, which makes its text differ from its
// title.
const json kThreeNotes = json::array({textNote("A", "alpha text\nsecond line"),
                                      textNote("B", "bravo text"), textNote("C", "charlie")});

// Takes a copy, so the shared kThreeNotes keeps its texts. The titles stay, and a note that has no
// text is left as it is.
json withoutContents(json items) {
  for (json& item : items) {
    item.erase("text");
  }
  return items;
}

TEST_F(NativeUiFanTest, CardsAndSurfacesFollowEachPush) {
  json surfaces = push(state(kThreeNotes, true));
  EXPECT_EQ(idsOf(surfaces), (std::set<std::string>{"A", "B", "C"}));
  for (const json& surface : surfaces) {
    SCOPED_TRACE(surface.dump());
    EXPECT_GT(surface["width"].get<double>(), 0);
    // The smaller bound applies: 800, not the panel's 900.
    EXPECT_LE(surface["width"].get<double>(), std::min(kFanWidth, 800.0));
    EXPECT_GT(surface["height"].get<double>(), 0);
    EXPECT_LE(surface["height"].get<double>(), kFanHeight);
    // The point lies 10 px from the left and bottom edges of the 360 px high page; it must stay
    // clear of each surface even when that is widened by 12 px.
    EXPECT_FALSE(surfaceHolds(surface, 10, 350, 12));
  }
  settle();

  // Everything is read in one script, so the values belong to the same moment. offsetWidth and
  // offsetHeight give the layout size, which a turn does not change, while the bounding rectangles
  // used for the cropping check do include the turn.
  json page = eval(R"((() => {
    const arms = [...document.querySelectorAll('[data-arm]')];
    const front = document.querySelector('[data-focus=true]');
    return {
      arms: arms.map(arm => arm.dataset.arm),
      hidden: arms.map(arm => arm.getAttribute('aria-hidden')),
      cardsAreFirstDivs: arms.every(arm => arm.querySelector(':scope > div') === arm.querySelector('[data-note]')),
      firstNote: document.querySelector('[data-note]').dataset.note,
      front: front.dataset.note,
      frontInArm: !!front.closest('[data-arm]'),
      size: [front.offsetWidth, front.offsetHeight],
      radius: getComputedStyle(front).borderRadius,
      uncropped: arms.every(arm => arm.querySelector('[data-note]').getBoundingClientRect().bottom < innerHeight - 20),
      frontText: front.querySelector('[data-note-text]').textContent,
      bodyBackground: getComputedStyle(document.body).backgroundColor,
    };
  })())");
  EXPECT_EQ(page["arms"], json({"A", "B", "C"}));
  EXPECT_EQ(page["hidden"], json({"false", "false", "false"}));
  EXPECT_EQ(page["cardsAreFirstDivs"], true);
  EXPECT_EQ(page["firstNote"], "A");
  EXPECT_EQ(page["front"], "C");
  EXPECT_EQ(page["frontInArm"], true);
  EXPECT_EQ(page["size"], json({150, 116}));
  EXPECT_EQ(page["radius"], "12px");
  EXPECT_EQ(page["uncropped"], true);
  EXPECT_EQ(page["frontText"], "charlie");
  // Fully transparent: a painted body would cover whatever lies beneath the page, between the
  // cards as well.
  EXPECT_EQ(page["bodyBackground"], "rgba(0, 0, 0, 0)");

  // Each reported surface lies where its card is drawn.
  for (const json& surface : surfaces) {
    auto [x, y] = centreOf("[data-note=\"" + surface["id"].get<std::string>() + "\"]");
    EXPECT_NEAR(surface["x"].get<double>(), x, 1) << surface.dump();
    EXPECT_NEAR(surface["y"].get<double>(), y, 1) << surface.dump();
  }

  // Later pushes list the notes without their contents; the cards keep them.
  surfaces = push(state(withoutContents(kThreeNotes), true));
  EXPECT_EQ(idsOf(surfaces), (std::set<std::string>{"A", "B", "C"}));
  EXPECT_EQ(eval("document.querySelector('[data-arm=A] [data-note-text]').textContent"),
            "alpha text\nsecond line");

  // A push that resends a text shows the edit; a note left out loses its arm.
  json edited = json::array({textNote("A", "edited"), kThreeNotes[1]});
  // One push covers three cases: A comes with a new text, B without any, and C is left out. B must
  // keep "bravo text", since a missing text means unchanged and not empty.
  edited[1].erase("text");
  push(state(edited, true));
  EXPECT_EQ(eval("[...document.querySelectorAll('[data-arm]')].map(a => a.dataset.arm + ':' + "
                 "a.querySelector('[data-note-text]').textContent)"),
            json({"A:edited", "B:bravo text"}));

  // Closed: no surfaces and nothing to click.
  auto [x, y] = centreOf("[data-note=A]");
  surfaces = push(state(withoutContents(edited), false));
  EXPECT_TRUE(surfaces.empty()) << surfaces.dump();
  // A closed fan keeps its arms in the document, so their absence cannot be tested. The place
  // where card A was drawn, measured before the push, must no longer hit an arm.
  EXPECT_EQ(eval("!!document.elementFromPoint(" + std::to_string(x) + "," + std::to_string(y) +
                 ")?.closest('[data-arm]')"),
            false);
  EXPECT_EQ(
      eval("[...document.querySelectorAll('[data-arm]')].map(a => a.getAttribute('aria-hidden'))"),
      json({"true", "true"}));
}

TEST_F(NativeUiFanTest, AFullFanShowsTheNewestTwelveUncropped) {
  // The newest twelve include one very tall and one very wide picture.
  json items = json::array();
  // The newest twelve of these are indexes 18 to 29, so the pictures put at 20 and 25 are among
  // the shown cards, and 30 - 12 = 18 arms stay hidden.
  for (int i = 0; i < 30; ++i) {
    items.push_back(textNote("n" + std::to_string(i), "Note " + std::to_string(i)));
  }
  items[20] = {{"id", "wide"},  {"kind", "image"}, {"title", "Wide"},
               {"preview", ""}, {"width", 1600},   {"height", 100}};
  items[25] = {{"id", "tall"},  {"kind", "image"}, {"title", "Tall"},
               {"preview", ""}, {"width", 100},    {"height", 900}};
  json surfaces = push(state(items, true));
  ASSERT_EQ(surfaces.size(), 12u);
  // The report begins with the newest note, which is the last of the pushed items.
  EXPECT_EQ(surfaces[0]["id"], "n29");
  EXPECT_TRUE(idsOf(surfaces).count("wide") && idsOf(surfaces).count("tall"));
  for (const json& surface : surfaces) {
    SCOPED_TRACE(surface.dump());
    EXPECT_LE(surface["width"].get<double>(), std::min(kFanWidth, 800.0));
    EXPECT_LE(surface["height"].get<double>(), kFanHeight);
    EXPECT_FALSE(surfaceHolds(surface, 10, 350, 12));
    EXPECT_EQ(surface["opacity"], 1);
  }
  settle();
  json page = eval(R"((() => {
    const shown = [...document.querySelectorAll('[data-arm][aria-hidden=false]')];
    return {
      arms: document.querySelectorAll('[data-arm]').length,
      shown: shown.length,
      hidden: document.querySelectorAll('[data-arm][aria-hidden=true]').length,
      uncropped: shown.every(arm => arm.querySelector('[data-note]').getBoundingClientRect().bottom < innerHeight - 20),
      inside: shown.every(arm => { const r = arm.getBoundingClientRect(); return r.left >= 0 && r.right <= innerWidth; }),
    };
  })())");
  EXPECT_EQ(page["arms"], 30);
  EXPECT_EQ(page["shown"], 12);
  EXPECT_EQ(page["hidden"], 18);
  EXPECT_EQ(page["uncropped"], true);
  EXPECT_EQ(page["inside"], true);
}

TEST_F(NativeUiFanTest, AppearancesColourTheCards) {
  struct Case {
    std::string appearance;
    std::string property;
    std::string value;
  };
  for (const Case& c : {Case{"paper", "backgroundColor", "rgb(255, 255, 255)"},
                        Case{"graphite", "color", "rgb(245, 244, 252)"}}) {
    SCOPED_TRACE(c.appearance);
    push(state(kThreeNotes, true, {{"appearance", c.appearance}}));
    // The property is appended after a dot, so the cases spell it as JavaScript does,
    // backgroundColor and not background-color.
    EXPECT_EQ(eval("getComputedStyle(document.querySelector('[data-focus=true]'))." + c.property),
              c.value);
  }
}

TEST_F(NativeUiFanTest, PointerHoversAndAClickCopiesTheCardAtOnce) {
  push(state(kThreeNotes, true));
  settle();
  auto [x, y] = centreOf("[data-note]");
  // Makes sure that nothing else covers A's centre; otherwise the click further down would go to
  // another card.
  EXPECT_EQ(eval("document.elementFromPoint(" + std::to_string(x) + "," + std::to_string(y) +
                 ")?.closest('[data-note]')?.dataset.note"),
            "A");

  view.callReceive({{"type", "pointer"}, {"x", x}, {"y", y}});
  const auto hovered = [&] {
    return eval("[...document.querySelectorAll('.host-hover')].map(e => e.dataset.arm)");
  };
  const auto buttonOpacity = [&] {
    return eval(
        "getComputedStyle(document.querySelector('[data-arm].host-hover "
        "button:last-child')).opacity");
  };
  // The order matters: the opacity script needs an arm with the hover class and throws without
  // one, and && keeps it from running until the arm is there. The result is dropped because the
  // checks that follow print the actual values.
  runUntil([&] { return hovered() == json({"A"}) && buttonOpacity() == "1"; }, 10);
  EXPECT_EQ(hovered(), json({"A"}));
  EXPECT_EQ(buttonOpacity(), "1");
  // Null coordinates mean that the pointer is over no point of the page.
  view.callReceive({{"type", "pointer"}, {"x", nullptr}, {"y", nullptr}});
  runUntil([&] { return eval("document.querySelectorAll('.host-hover').length") == 0; }, 10);
  EXPECT_EQ(eval("document.querySelectorAll('.host-hover').length"), 0);
  EXPECT_TRUE(postsOf("copy").empty()) << "hovering copied";

  // A real press and release through the panel.
  ASSERT_TRUE(clickAt(x, y));
  ASSERT_TRUE(runUntil([&] { return !postsOf("copy").empty(); }, 10));
  spin(0.3);  // a fixed wait: a second copy must not follow
  ASSERT_EQ(postsOf("copy").size(), 1u);
  EXPECT_EQ(postsOf("copy")[0], (json{{"type", "copy"}, {"id", "A"}}));
  EXPECT_TRUE(postsOf("remove").empty());
}

// Pressing anywhere on a card, its text included, and moving drags the note out; no text gets
// selected, not even across into the next card.
TEST_F(NativeUiFanTest, APressAnywhereOnACardDragsItOutWithoutSelectingText) {
  push(state(kThreeNotes, true));
  settle();
  struct Case {
    std::string card;
    double dx, dy;
  };
  // The front card's words, and the oldest card's words towards the front card.
  for (const Case& c : {Case{"C", 0, 50}, Case{"A", 160, 10}}) {
    SCOPED_TRACE(c.card);
    const json word = eval(
        "(() => { const r = document.createRange(); r.selectNodeContents(document.querySelector("
        "'[data-note=" +
        c.card +
        "] [data-note-text]').firstChild); const b = r.getClientRects()[0];"
        " return [b.left + Math.min(b.width / 2, 12), b.top + b.height / 2]; })()");
    const long x = std::lround(word[0].get<double>());
    const long y = std::lround(word[1].get<double>());
    // The second round must not count the drag recorded in the first.
    const size_t from = posts.size();
    // The pointer moves in two steps with the button held: for card A to +80, +5 and then to +160,
    // +10. It is released only after both moves.
    ASSERT_TRUE(runCommand(
        "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
        " mousedown 1 mousemove --sync " + std::to_string(x + long(c.dx) / 2) + " " +
        std::to_string(y + long(c.dy) / 2) + " mousemove --sync " + std::to_string(x + long(c.dx)) +
        " " + std::to_string(y + long(c.dy)) + " mouseup 1"));
    EXPECT_TRUE(runUntil([&] { return !postsOf("drag", from).empty(); }, 10));
    const auto drags = postsOf("drag", from);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0], (json{{"type", "drag"}, {"id", c.card}}));
    EXPECT_EQ(eval("getSelection().toString()"), "");
    EXPECT_TRUE(postsOf("copy", from).empty());
  }
}

// Any card, not only the front one, opens its full preview by the pointer.
TEST_F(NativeUiFanTest, APointerOpensThePreviewOfAnyCard) {
  push(state(kThreeNotes, true));
  settle();
  ASSERT_EQ(eval("!!document.querySelector('[data-arm=A] .native-card-open')"), true);
  // The pointer comes over the card, then presses the button that shows on it.
  auto [cardX, cardY] = centreOf("[data-note=A]");
  ASSERT_TRUE(runCommand("xdotool mousemove --sync " + std::to_string(std::lround(cardX)) + " " +
                         std::to_string(std::lround(cardY))));
  const auto openOpacity = [&] {
    return eval(
        "getComputedStyle(document.querySelector('[data-arm=A] .native-card-open')).opacity");
  };
  // The button must be fully shown before its centre is pressed. Here the hover comes from the
  // real pointer, not from a pointer message.
  runUntil([&] { return openOpacity() == "1"; }, 10);
  EXPECT_EQ(openOpacity(), "1");
  auto [x, y] = centreOf("[data-arm=A] .native-card-open");
  ASSERT_TRUE(clickAt(x, y));
  ASSERT_TRUE(runUntil([&] { return !postsOf("preview").empty(); }, 10));
  EXPECT_EQ(postsOf("preview")[0], (json{{"type", "preview"}, {"id", "A"}}));
  // A closed region can stay in the document with its hidden attribute set, so the selector leaves
  // hidden ones out. Without an open preview the expression yields undefined, which is not true.
  EXPECT_EQ(eval("document.querySelector('[data-native-region=__preview]:not([hidden])')"
                 "?.textContent.includes('alpha text')"),
            true);
  EXPECT_TRUE(postsOf("copy").empty());
  EXPECT_TRUE(postsOf("remove").empty());
  // Under the pointer, the card's buttons do not peek out beside the surface.
  view.callReceive({{"type", "pointer"}, {"x", cardX}, {"y", cardY + 50}});
  const auto buttonsVisibility = [&] {
    return eval(
        "[...document.querySelectorAll('[data-arm=A] button')].map(b => "
        "getComputedStyle(b).visibility)");
  };
  // Exactly two buttons are expected in the arm, so adding a third to the cards means changing
  // this list too.
  runUntil([&] { return buttonsVisibility() == json({"hidden", "hidden"}); }, 10);
  EXPECT_EQ(buttonsVisibility(), json({"hidden", "hidden"}));
}

// Turned cards lift one top corner above the front card's top: nothing of them (nor of the blur
// the native side lays under them) may show above the reading surface.
TEST_F(NativeUiFanTest, NoCardRisesAboveTheReadingSurface) {
  json items = json::array();
  for (char id = 'A'; id <= 'G'; ++id) {
    items.push_back(textNote(std::string(1, id), std::string("note ") + id));
  }
  push(state(items, true));
  settle();
  // The front card opens its preview on Space, so the key event is sent to that card and bubbles
  // up from there.
  eval(
      "document.querySelector('[data-focus=true]').dispatchEvent(new KeyboardEvent('keydown',"
      "{key:' ',code:'Space',bubbles:true}))");
  // back() needs at least one report; push has already waited for one, so the list is not empty
  // here.
  ASSERT_TRUE(runUntil(
      [&] { return idsOf(postsOf("surfaces").back()["surfaces"]).count("__preview"); }, 10));
  settle();
  // Read again after settling, because the report that first named the preview need not be the
  // last.
  const json surfaces = postsOf("surfaces").back()["surfaces"];
  json sheet;
  for (const json& surface : surfaces) {
    if (surface["id"] == "__preview") {
      sheet = surface;
    }
  }
  ASSERT_FALSE(sheet.is_null());
  // Page y counts down, so a smaller y is higher up. The sheet is taken as unturned: its angle
  // plays no part in these edges.
  const double top = sheet["y"].get<double>() - sheet["height"].get<double>() / 2;
  const double left = sheet["x"].get<double>() - sheet["width"].get<double>() / 2;
  const double right = left + sheet["width"].get<double>();
  int cards = 0;
  for (const json& surface : surfaces) {
    if (surface["id"] == "__preview") {
      continue;
    }
    ++cards;
    const double turn = surface["angle"].get<double>() * M_PI / 180;
    // Visits the four corners, turned about the card's centre, the reverse of the step in
    // surfaceHolds. For a 150 x 116 card turned by 10 degrees the top left corner is at -75 *
    // 0.174 - 58 * 0.985, about 70 px above the centre instead of 58. Corners beside the sheet are
    // not held against the card.
    for (const double u : {-0.5, 0.5}) {
      for (const double v : {-0.5, 0.5}) {
        const double dx = u * surface["width"].get<double>();
        const double dy = v * surface["height"].get<double>();
        const double x = surface["x"].get<double>() + dx * std::cos(turn) - dy * std::sin(turn);
        const double y = surface["y"].get<double>() + dx * std::sin(turn) + dy * std::cos(turn);
        if (x > left && x < right) {
          EXPECT_GE(y, top) << surface.dump() << " rises above the surface at " << top;
        }
      }
    }
  }
  // Guards the loop above: with cards missing from the report it would have checked too little.
  EXPECT_EQ(cards, 7);
  // The page draws the cards where it reports them: none of their pixels lie above it either.
  EXPECT_EQ(eval("(() => { const s = document.querySelector('[data-native-region=__preview]')"
                 ".getBoundingClientRect(); return [...document.querySelectorAll('[data-note]')]"
                 ".filter(c => { const r = c.getBoundingClientRect();"
                 " return r.right > s.left && r.left < s.right && r.top < s.top; }).length; })()"),
            0);
}

// The preview is where text is read and picked: its selected text drags out as text.
TEST_F(NativeUiFanTest, TextSelectedInThePreviewDragsOutAsText) {
  push(state(kThreeNotes, true));
  settle();
  eval(
      "document.querySelector('[data-focus=true]').dispatchEvent(new KeyboardEvent('keydown',"
      "{key:' ',code:'Space',bubbles:true}))");
  ASSERT_TRUE(runUntil([&] { return !postsOf("preview").empty(); }, 10));
  // Selects the whole text and returns the middle of its first line, so the press that follows
  // lands on selected text. A press beside the selection would not start a drag of it.
  const json word = eval(
      "(() => { const r = document.createRange(); r.selectNodeContents("
      "document.querySelector('.native-preview-text').firstChild); "
      "getSelection().removeAllRanges();"
      " getSelection().addRange(r); const b = r.getClientRects()[0];"
      " return [b.left + b.width / 2, b.top + b.height / 2]; })()");
  const long x = std::lround(word[0].get<double>());
  const long y = std::lround(word[1].get<double>());
  ASSERT_TRUE(runCommand("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                         " mousedown 1 mousemove --sync " + std::to_string(x + 20) + " " +
                         std::to_string(y + 30) + " mouseup 1"));
  ASSERT_TRUE(runUntil([&] { return !postsOf("dragText").empty(); }, 10));
  EXPECT_EQ(postsOf("dragText")[0], (json{{"type", "dragText"}, {"text", "charlie"}}));
  EXPECT_TRUE(postsOf("drag").empty());
}

TEST_F(NativeUiFanTest, EmptyFanOpensTheQuickNoteComposer) {
  json surfaces = push(state(json::array(), true));
  // Ids that start with two underscores name the page's own regions, not notes.
  EXPECT_EQ(idsOf(surfaces), (std::set<std::string>{"__compose-trigger", "__empty-wrap"}));
  auto [x, y] = centreOf(".native-empty-add");
  EXPECT_TRUE(std::any_of(surfaces.begin(), surfaces.end(),
                          [&](const json& s) { return surfaceHolds(s, x, y); }));

  ASSERT_TRUE(clickAt(x, y));
  ASSERT_TRUE(runUntil([&] { return !postsOf("beginCompose").empty(); }, 10));
  EXPECT_EQ(eval("!!document.querySelector('[data-native-region=__composer] textarea')"), true);
  ASSERT_TRUE(runUntil(
      [&] { return idsOf(postsOf("surfaces").back()["surfaces"]).count("__composer"); }, 10));
  // The composer takes the place of both surfaces of the empty fan; neither may still be reported.
  EXPECT_EQ(idsOf(postsOf("surfaces").back()["surfaces"]), (std::set<std::string>{"__composer"}));

  // Blank text adds nothing; real text is posted as it stands.
  const std::string submit =
      "(()=>{const f=document.querySelector('[data-native-region=__composer]');"
      "f.querySelector('textarea').value=%s;f.requestSubmit();})()";
  // `literal` is JavaScript source with its own quotes. The C++ "\\n" reaches the page as the
  // escape \n, so the posted text ends in a real line break. requestSubmit fires the form's submit
  // event, which a plain submit() would skip.
  auto submitText = [&](const std::string& literal) {
    std::string script = submit;
    script.replace(script.find("%s"), 2, literal);
    eval(script);
  };
  submitText("'  \\n '");
  spin(0.2);  // a fixed wait: a blank text must not make a note
  EXPECT_TRUE(postsOf("createText").empty());
  submitText("' Buy milk\\n'");
  ASSERT_TRUE(runUntil([&] { return !postsOf("createText").empty(); }, 10));
  EXPECT_EQ(postsOf("createText")[0], (json{{"type", "createText"}, {"text", " Buy milk\n"}}));

  // Opened again, Escape on the window closes it.
  push(state(json::array(), true));
  eval("document.querySelector('.native-empty-add').click()");
  // The count includes the opening by the real click earlier in this test.
  EXPECT_EQ(postsOf("beginCompose").size(), 2u);
  eval("dispatchEvent(new KeyboardEvent('keydown',{key:'Escape',bubbles:true}))");
  ASSERT_TRUE(runUntil([&] { return !postsOf("endCompose").empty(); }, 10));
  EXPECT_EQ(eval("!!document.querySelector('[data-native-region=__composer]:not([hidden])')"),
            false);
}

TEST_F(NativeUiFanTest, NewCardsAnimateOnceUnlessMotionIsReduced) {
  // The order of the rounds matters. Both run in the same page and each adds another listener, so
  // in a second round each start is recorded twice. The reduced round expects no starts at all and
  // is not disturbed by that; the round with motion counts them and has to come first.
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "motion");
    // New ids for each round, so that no card of the second round is one the page has already
    // shown.
    const std::string first = reduced ? "R1" : "M1";
    const std::string second = reduced ? "R2" : "M2";
    // An entry names the arm and where the animation runs: "M1>div" for the arm's direct child, an
    // upper-case tag such as "M1>BUTTON" for something deeper.
    eval(
        "window.starts=[];document.addEventListener('animationstart',"
        "e=>starts.push(e.target.closest('[data-arm]').dataset.arm+'>'+"
        "(e.target.parentElement.dataset.arm?'div':e.target.tagName)))");
    json options = {{"reducedMotion", reduced}};
    json items = json::array({textNote(first, "one")});
    push(state(items, true, options));
    // The first card is on screen before the second arrives (a busy machine may take a while
    // to draw its first frame).
    if (reduced) {
      spin(0.2);  // pacing: nothing animates to wait for; the second comes a moment later
    } else {
      ASSERT_TRUE(runUntil([&] { return eval("starts.length") == 1; }, 10));
    }
    items.push_back(textNote(second, "two"));
    push(state(items, true, options));
    const std::string marker = "getComputedStyle(document.querySelector('[data-arm=" + second +
                               "] > div')).getPropertyValue('--drop-distance').trim()";
    // Read right after the push, while the new card still carries its arrival marker, a drop
    // distance of -64px.
    json early = eval(marker);
    // The marker outlives the animation, counted from the card's first frame.
    EXPECT_TRUE(runUntil([&] { return eval(marker) != "-64px"; }, 10));
    json result =
        eval("({starts, name: getComputedStyle(document.querySelector('[data-arm=" + second +
             "] > div')).animationName, marker: getComputedStyle(document.querySelector("
             "'[data-arm=" +
             second + "] > div')).getPropertyValue('--drop-distance').trim()})");
    if (reduced) {
      EXPECT_EQ(result["starts"], json::array());
      EXPECT_EQ(result["name"], "none");
    } else {
      // Each card appears once: the push that brought the second card must not have replayed the
      // first one's arrival.
      EXPECT_EQ(result["starts"], json({first + ">div", second + ">div"}));
      EXPECT_EQ(early, "-64px");
    }
    EXPECT_NE(result["marker"], "-64px");
  }
}

// The probe of the end-to-end check: it watches the new card from its first frame for 2050 ms.
TEST_F(NativeUiFanTest, AnArrivingCardStaysOpaqueAndDropsItsMarker) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "motion");
    json options = {{"reducedMotion", reduced}};
    json items = json::array({textNote("old", "kept")});
    push(state(items, true, options));
    const std::string id = reduced ? "arrivalR" : "arrivalM";
    // Has to be running before the card is pushed, or its first frame and animation start could be
    // missed. It polls frame by frame until the card exists, counts time from then on, and samples
    // the opacity from 900 ms to 2050 ms. It removes its listener at the end, so the second round
    // records each start once.
    eval("window.arrivalProbe={id:'" + id +
         R"(',starts:[],opacity:[],started:null,done:false,reduced:false};
      window.arrivalListener=e=>{if(e.target===document.querySelector('[data-arm="'+arrivalProbe.id+'"] > div'))arrivalProbe.starts.push(e.animationName)};
      document.addEventListener('animationstart',arrivalListener);
      (function sample(){const card=document.querySelector('[data-arm="'+arrivalProbe.id+'"] > div');
        if(!card){requestAnimationFrame(sample);return;}
        const now=performance.now(),style=getComputedStyle(card);
        if(arrivalProbe.started===null){arrivalProbe.started=now;arrivalProbe.reduced=style.animationName==='none';}
        const elapsed=now-arrivalProbe.started;
        if(elapsed>900)arrivalProbe.opacity.push(Number(style.opacity));
        if(elapsed>=2050){arrivalProbe.done=true;arrivalProbe.freshExpired=style.getPropertyValue('--drop-distance').trim()!=='-64px';
          document.removeEventListener('animationstart',arrivalListener);return;}
        requestAnimationFrame(sample);})(); true)");
    items.push_back(textNote(id, "new"));
    push(state(items, true, options));
    // Later pushes while it arrives do not start it again.
    spin(0.2);  // pacing: the next push lands while it arrives
    push(state(withoutContents(items), true, options));
    ASSERT_TRUE(runUntil([&] { return eval("window.arrivalProbe.done") == true; }, 10));
    // Math.min(1, ...) over no samples would give 1 and look fully opaque, so the number of
    // samples is returned and checked as well.
    json probe = eval(
        "({starts:arrivalProbe.starts,samples:arrivalProbe.opacity.length,"
        "minOpacity:Math.min(1,...arrivalProbe.opacity),reduced:arrivalProbe.reduced,"
        "freshExpired:arrivalProbe.freshExpired===true})");
    EXPECT_EQ(probe["reduced"], reduced) << probe;
    EXPECT_EQ(probe["starts"].size(), reduced ? 0u : 1u) << probe;
    EXPECT_GT(probe["samples"].get<int>(), 0) << probe;
    EXPECT_GT(probe["minOpacity"].get<double>(), 0.99) << probe;
    EXPECT_EQ(probe["freshExpired"], true) << probe;
  }
}

// A page whose next frame comes late (a busy machine; here a hidden panel, which draws no
// frames) still plays the arrival once the card is first drawn.
TEST_F(NativeUiFanTest, ACardArrivesWithItsAnimationWhenItsFirstFrameComesLate) {
  json items = json::array({textNote("early", "kept")});
  push(state(items, true));
  // The panel has to be seen as visible first, so that the hidden state awaited next is really the
  // effect of orderOut.
  ASSERT_TRUE(runUntil([&] { return eval("document.visibilityState") == "visible"; }, 10));
  panel.orderOut();
  ASSERT_TRUE(runUntil([&] { return eval("document.visibilityState") == "hidden"; }, 10));
  eval(
      "window.starts=[];document.addEventListener('animationstart',"
      "e=>starts.push(e.target.closest('[data-arm]').dataset.arm))");
  // The listener is in place and the panel hidden before this note is pushed, so a start recorded
  // for "late" can only be its own arrival.
  items.push_back(textNote("late", "new"));
  push(state(items, true));
  spin(1.6);  // a fixed wait: longer than the arrival marker lasts; hidden, it must not lapse
  panel.orderFrontRegardless();
  EXPECT_TRUE(runUntil([&] { return eval("starts.includes('late')") == true; }, 10))
      << eval("starts");
}

TEST_F(NativeUiFanTest, KeysPreviewTheFrontCardAndCollectTheSelection) {
  // Sets the combination to Control+Alt+Shift+Y; the key presses at the end of the test are
  // matched against it.
  view.callReceive(
      {{"type", "preferences"},
       {"value",
        {{"textShortcut",
          {{"key", "KeyY"}, {"control", true}, {"alt", true}, {"shift", true}, {"meta", false}}}}},
       {"platform", "macos"},
       {"shortcutChanges", json::array()},
       {"version", "1.0.0"}});
  push(state(kThreeNotes, true));

  eval(
      "document.querySelector('[data-focus=true]').dispatchEvent(new KeyboardEvent('keydown',"
      "{key:' ',code:'Space',bubbles:true}))");
  ASSERT_TRUE(runUntil([&] { return !postsOf("preview").empty(); }, 10));
  EXPECT_EQ(postsOf("preview")[0], (json{{"type", "preview"}, {"id", "C"}}));
  ASSERT_TRUE(runUntil(
      [&] { return idsOf(postsOf("surfaces").back()["surfaces"]).count("__preview"); }, 10));
  EXPECT_EQ(eval("document.querySelector('[data-native-region=__preview]').textContent.includes('"
                 "charlie')"),
            true);

  eval("dispatchEvent(new KeyboardEvent('keydown',{key:'Escape',bubbles:true}))");
  ASSERT_TRUE(runUntil([&] { return !postsOf("closePreview").empty(); }, 10));
  EXPECT_EQ(eval("!!document.querySelector('[data-native-region=__preview]:not([hidden])')"),
            false);
  // Escape ends just what is open: closing the preview must not be reported as the end of a
  // composer.
  EXPECT_TRUE(postsOf("endCompose").empty());

  // The selection survives pushes and pointer traffic; only the exact combination collects.
  eval(
      "(()=>{const r=document.createRange();r.selectNodeContents(document.querySelector("
      "'[data-focus=true] [data-note-text]'));getSelection().removeAllRanges();"
      "getSelection().addRange(r)})()");
  push(state(withoutContents(kThreeNotes), true));
  view.callReceive({{"type", "pointer"}, {"x", 450}, {"y", 60}});
  const std::string press =
      "dispatchEvent(new KeyboardEvent('keydown',{code:'KeyY',key:'KeyY',ctrlKey:true,"
      "altKey:true,shiftKey:true,metaKey:%s,bubbles:true}))";
  // The press with the extra Meta key goes first and must be ignored; the second is the exact
  // combination. If both collected, the count below would be 2.
  for (const std::string meta : {"true", "false"}) {
    std::string script = press;
    script.replace(script.find("%s"), 2, meta);
    eval(script);
  }
  ASSERT_TRUE(runUntil([&] { return !postsOf("collectText").empty(); }, 10));
  spin(0.2);  // a fixed wait: a second collection must not follow
  ASSERT_EQ(postsOf("collectText").size(), 1u);
  EXPECT_EQ(postsOf("collectText")[0]["text"], "charlie");
  EXPECT_EQ(eval("!!document.querySelector('.native-selection')"), false);
}

// A picture note's thumbnail arrives once, as a data URI; its card and its preview show it from
// then on, through later pushes that list the note without it, until the note goes.
TEST_F(NativeUiFanTest, APictureShowsOnItsCardAndInItsPreviewUntilItsNoteGoes) {
  const auto png = testing::solidPng(8, 6, 0x3366ccff);
  // The encoder returns newly allocated memory. It is copied into the string before g_free
  // releases it.
  gchar* base64 = g_base64_encode(png.data(), png.size());
  const std::string preview = std::string("data:image/png;base64,") + base64;
  g_free(base64);
  json picture = {{"id", "P"},  {"kind", "image"}, {"title", "Picture"},
                  {"width", 8}, {"height", 6},     {"preview", preview}};
  // The picture is listed last, which makes it the front card; the Space key further down
  // therefore previews P and not A.
  push(state(json::array({textNote("A", "alpha"), picture}), true));
  picture.erase("preview");
  push(state(json::array({textNote("A", "alpha"), picture}), true));
  // A picture that failed to load can be complete too, but its natural size is then 0. The 8 x 6
  // size shows that this very picture was decoded.
  const auto shown = [&](const std::string& image) {
    return eval("(() => { const i = document.querySelector('" + image +
                "'); return !!i && i.complete && i.naturalWidth === 8 && i.naturalHeight === 6 "
                "})()") == true;
  };
  EXPECT_TRUE(runUntil([&] { return shown("[data-note=P] img"); }, 10));
  // Kept now, because the element that holds the address goes away with the note.
  const json source = eval("document.querySelector('[data-note=P] img').src");

  eval(
      "document.querySelector('[data-focus=true]').dispatchEvent(new KeyboardEvent("
      "'keydown', {key: ' ', code: 'Space', bubbles: true})), true");
  ASSERT_TRUE(runUntil([&] { return !postsOf("preview").empty(); }, 10));
  EXPECT_EQ(postsOf("preview")[0]["id"], "P");
  EXPECT_TRUE(runUntil([&] { return shown(".native-preview-body img"); }, 10));

  // Gone with its note: the picture's address no longer answers.
  push(state(json::array({textNote("A", "alpha")}), true));
  // dump() turns the address into a quoted string that is also valid JavaScript. The request is
  // synchronous, so its outcome is the script's value: an address that still answered would give a
  // status number, while a failing one throws and gives 'gone'.
  EXPECT_EQ(eval("(() => { const x = new XMLHttpRequest(); try { x.open('GET', " + source.dump() +
                 ", false); x.send(); return x.status; } catch (e) { "
                 "return 'gone'; } })()"),
            "gone");
}

}  // namespace
}  // namespace brindlet
