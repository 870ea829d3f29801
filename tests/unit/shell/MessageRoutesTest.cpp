// Which concern performs each message a page may post, written out by the name the page uses,
// so a message routed to the wrong handler shows here rather than only in a window.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MessageAcceptance.h"
#include "MessageRoutes.h"

namespace brindlet {
namespace {

using C = MessageConcern;

// The table lives in a function-local static, built on the first call and shared afterwards.
// Handing out a reference matters: the caller compares an iterator from find with one from end,
// which is valid only when both come from the same map. "close" has no row, since one fixed
// concern cannot describe it.
const std::map<std::string, C>& expectedConcerns() {
  static const std::map<std::string, C> concerns{
      {"ready", C::readiness},
      {"collapse", C::fan},
      {"unpin", C::fan},
      {"pin", C::fan},
      {"closePreview", C::fan},
      {"beginCompose", C::fan},
      {"endCompose", C::fan},
      {"createText", C::notes},
      {"updateText", C::notes},
      {"clearNotes", C::notes},
      {"remove", C::notes},
      {"copyText", C::transfer},
      {"dragText", C::transfer},
      {"preview", C::transfer},
      {"copy", C::transfer},
      {"drag", C::transfer},
      {"float", C::floats},
      {"closeFloat", C::floats},
      {"moveFloat", C::floats},
      {"resizeFloat", C::floats},
      {"setFloatOpacity", C::floats},
      {"surfaces", C::surfaces},
      {"setAppearance", C::interface},
      {"setLocale", C::interface},
      {"ocr", C::services},
      {"checkUpdates", C::services},
      {"openUrl", C::services},
      {"collectText", C::services},
      {"openPreferences", C::settings},
      {"moveWindow", C::settings},
      {"minimizePreferences", C::settings},
      {"resizePreferences", C::settings},
      {"quit", C::tray},
      {"savePreferences", C::preferences},
      {"beginShortcutRecording", C::preferences},
      {"endShortcutRecording", C::preferences},
  };
  return concerns;
}

TEST(MessageRoutes, EveryTypeGoesToItsConcernWhoeverSendsIt) {
  int listed = 0;
  // The walk reaches the whole enumeration only while drag is its last value and the values run
  // from zero without gaps. A type placed after drag would not be visited.
  for (int raw = 0; raw <= static_cast<int>(MessageType::drag); ++raw) {
    const auto type = static_cast<MessageType>(raw);
    const std::string name(messageTypeName(type));
    if (type == MessageType::close) {
      continue;  // below: its concern depends on the sender
    }
    const auto expected = expectedConcerns().find(name);
    // An assertion rather than an expectation, because expected->second below must not be read
    // through the end iterator.
    ASSERT_NE(expected, expectedConcerns().end()) << "no route written here for " << name;
    ++listed;
    for (const auto sender :
         {SenderRole::fan, SenderRole::settings, SenderRole::popup, SenderRole::floatNote}) {
      EXPECT_EQ(concernOf(type, sender), expected->second) << name;
    }
  }
  // Looks from the other side: a row whose name no type produces, such as a misspelt one, leaves
  // listed smaller than the table.
  EXPECT_EQ(listed, static_cast<int>(expectedConcerns().size()));
}

TEST(MessageRoutes, CloseBelongsToThePopupWhenThePopupSendsIt) {
  EXPECT_EQ(concernOf(MessageType::close, SenderRole::popup), C::tray);
  EXPECT_EQ(concernOf(MessageType::close, SenderRole::settings), C::settings);
}

}  // namespace
}  // namespace brindlet
