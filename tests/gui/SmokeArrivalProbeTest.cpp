// The scenario's arrival probe run in a real web view against small pages, and how its summary
// is judged.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GuiTestSupport.h"
#include "NotePanel.h"
#include "ScriptAnswer.h"
#include "SmokeArrivalProbe.h"
#include "TemporaryFolder.h"
#include "WebView.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::evaluateAndWait;
using testing::runUntil;
using testing::TemporaryFolder;

// An arm with its card, appended on request with the given CSS animation; its fresh marker
// expires 1.5 s later.
constexpr const char* kPage = R"(<!doctype html><style>
@keyframes arrive { from { opacity: 0 } to { opacity: 1 } }
@keyframes settle { from { transform: translateY(-4px) } to { transform: none } }
@keyframes dip { 0% { opacity: 1 } 55% { opacity: 0.5 } 100% { opacity: 1 } }
.card { width: 100px; height: 60px; background: #fff; --drop-distance: -64px }
.card.expired { --drop-distance: 0px }
</style><body><script>
function addCard(animation) {
  const arm = document.createElement('div');
  arm.dataset.arm = 'n1';
  const card = document.createElement('div');
  card.className = 'card';
  card.style.animation = animation;
  arm.appendChild(card);
  document.body.appendChild(arm);
  setTimeout(() => card.classList.add('expired'), 1500);
  return true;
}
</script></body>)";

// Waits for the script's answer. An answer without a value becomes JSON null, which equals neither
// true nor false, so a polling caller simply tries again; no answer at all fails the test.
json evaluate(WebView& view, const std::string& script) {
  auto answer = evaluateAndWait(view, script);
  EXPECT_TRUE(answer.answered) << script;
  return answer.value.value_or(json());
}

TEST(SmokeArrivalProbeTest, PassesOneOpaqueAnimationOrNoneUnderReducedMotionOnly) {
  struct Case {
    const char* animation;
    bool passes;
  };
  // The first row passes although its card starts at opacity 0, so the fade-in alone must not
  // count against it. The third differs only by a second animation.
  const Case cases[] = {
      {"arrive 0.5s", true},
      {"none", true},  // reduced motion: no animation at all
      {"arrive 0.5s, settle 0.5s", false},
      {"dip 2s", false},  // back to opaque at the end, but not above 0.99 in between
  };
  TemporaryFolder folder;
  const auto page = folder.path() / "arrival.html";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the page is loaded.
  std::ofstream(page) << kPage;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animation);
    // Each case gets a new panel and view, so no card or probe state carries over from the one
    // before.
    NotePanel panel{Rect{0, 0, 400, 300}};
    WebView view;
    panel.setContent(&view);
    panel.orderFrontRegardless();
    view.setNavigationPredicate([](const std::string&) { return true; });
    view.loadFileURI(testing::fileURI(page));
    // Loading goes on after loadFileURI returns. The page is ready once its script has defined
    // addCard; typeof gives 'undefined' until then instead of throwing.
    ASSERT_TRUE(runUntil(
        [&] { return evaluate(view, "typeof addCard === 'function'") == json(true); }, 10));

    // The probe is installed before the card is added, so it is there when the animation starts.
    // dump() turns n1 into the quoted literal "n1", the arm's data-arm value.
    evaluate(view, arrivalProbeScript(json("n1").dump()));
    evaluate(view, std::string("addCard('") + c.animation + "')");
    // The marker expires after 1.5 s and the longest animation takes 2 s, so 8 s leaves ample
    // room.
    EXPECT_TRUE(runUntil([&] { return evaluate(view, kArrivalProbeDoneScript) == json(true); }, 8));
    const json summary = evaluate(view, kArrivalSummaryScript);
    EXPECT_EQ(arrivalPassed(summary), c.passes) << summary.dump();
    EXPECT_EQ(summary["freshExpired"], json(true)) << summary.dump();
    panel.close();
  }
}

TEST(SmokeArrivalProbeTest, SummaryFailsWhenUnfinishedUnsampledOrMismatched) {
  // The baseline passes, and each case below changes one field of a fresh copy, so a failure can
  // be put down to that field.
  const json passing = json::parse(
      R"({"done":true,"starts":["arrive"],"samples":60,"minOpacity":1,"reduced":false,
          "freshExpired":true})");
  ASSERT_TRUE(arrivalPassed(passing));
  // The opacity bound is exclusive: exactly 0.99 already fails.
  const std::pair<const char*, json> failing[] = {
      {"done", false},         {"samples", 0},    {"minOpacity", 0.99},
      {"freshExpired", false}, {"reduced", true},  // an animation although motion is reduced
  };
  for (const auto& [key, value] : failing) {
    json summary = passing;
    summary[key] = value;
    EXPECT_FALSE(arrivalPassed(summary)) << summary.dump();
  }
  json withoutReduced = passing;
  // A summary without "reduced" is judged as if motion were not reduced, so its one animation is
  // accepted.
  withoutReduced.erase("reduced");
  EXPECT_TRUE(arrivalPassed(withoutReduced));
  EXPECT_FALSE(arrivalPassed(json("not an object")));
}

}  // namespace
}  // namespace brindlet
