// Readiness as the delegate keeps it: nothing reaches a page before its "ready", and a page whose
// web process died comes back through a reload and a new "ready".

#include <gtest/gtest.h>

#include "BridgeMessages.h"
#include "DispatchTestDelegate.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::DelegateHarness;
using testing::runUntil;
using testing::spin;

TEST(BridgeReadinessTest, AMessageBeforeReadyIsDroppedNotQueued) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  auto& delegate = harness.delegate();
  WebView& view = harness.addPage(SenderRole::settings, "preferences", Rect{40, 40, 420, 600});

  ASSERT_FALSE(harness.isReady(view));
  delegate.bridge().send(errorMessage("sent-before-ready"), &view);

  ASSERT_TRUE(runUntil([&] { return harness.isReady(view); }, 20));
  spin(0.5);  // a fixed wait: the message sent before ready must not arrive late
  // The page shows every message it receives; the early one never arrived.
  const auto shown = harness.evaluate(view, "document.body.textContent");
  ASSERT_TRUE(shown.is_string());
  EXPECT_EQ(shown.get<std::string>().find("sent-before-ready"), std::string::npos);

  harness.record(view);
  delegate.bridge().send(errorMessage("sent-after-ready"), &view);
  const auto errors = harness.receivedOfType(view, "error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["message"], "sent-after-ready");
}

TEST(BridgeReadinessTest, AfterTheWebProcessDiesTheFanReloadsAndGetsEveryNoteAgain) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  auto& delegate = harness.delegate();
  const auto note = harness.store().addText("survives a crash", "main");
  delegate.statePush().state(false);
  ASSERT_TRUE(delegate.bridge().sentItems(harness.fan()).contains(note.id));

  harness.fan().terminateWebProcess();
  ASSERT_TRUE(runUntil([&] { return !harness.isReady(harness.fan()); }, 10));
  EXPECT_FALSE(delegate.bridge().hasSentItems(harness.fan()));

  // The reloaded page posts "ready" by itself; the push that answers it carries the note's
  // text again, which the new page shows on its card.
  ASSERT_TRUE(runUntil([&] { return harness.isReady(harness.fan()); }, 20));
  const auto cardText = "(() => { const arm = document.querySelector('[data-arm=\"" + note.id +
                        "\"]'); return arm ? arm.textContent : ''; })()";
  EXPECT_TRUE(runUntil(
      [&] {
        const auto shown = harness.evaluate(harness.fan(), cardText);
        return shown.is_string() &&
               shown.get<std::string>().find("survives a crash") != std::string::npos;
      },
      5));
}

}  // namespace
}  // namespace brindlet
