// Image titles and naming the frontmost application from desktop entries.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "ApplicationName.h"
#include "ClipboardIntake.h"

namespace brindlet {
namespace {

// The date is fixed at 31 January 2024, so only the hour and minute vary. mktime reads the fields
// as local time; if the title prints local time too, 9 and 5 come back as "09:05" in whatever zone
// the tests run.
std::chrono::system_clock::time_point localTime(int hour, int minute) {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 31;
  local.tm_hour = hour;
  local.tm_min = minute;
  // With -1 mktime works out itself whether daylight saving applies; a wrong fixed value could
  // move the hour.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(ClipboardIntakeTitleTest, NameOrSizeThenTheTime) {
  struct Case {
    std::optional<std::string> name;
    int width, height, hour, minute;
    std::string expected;
  };
  // A name is trimmed first, and a blank one counts as missing. "Brindlet", the application's own
  // name, gives way to the size as well. The size needs both sides positive: 0×720 and 640×-1
  // become "PNG".
  const Case cases[] = {
      {" Preview\n", 10, 10, 9, 5, "Preview · 09:05"},
      {std::nullopt, 1280, 720, 23, 59, "1280×720 · 23:59"},
      {std::nullopt, 0, 720, 23, 59, "PNG · 23:59"},
      {"Brindlet", 640, 480, 14, 3, "640×480 · 14:03"},
      {" \t", 640, 480, 14, 3, "640×480 · 14:03"},
      {"", 640, -1, 0, 0, "PNG · 00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        ClipboardIntake::formatImageTitle(c.name, c.width, c.height, localTime(c.hour, c.minute)),
        c.expected);
  }
}

TEST(ApplicationNameMatchTest, DesktopEntryByClassThenExecutableThenId) {
  const std::vector<ApplicationEntry> entries = {
      {"org.gnome.Evince.desktop", "Document Viewer", "", "/usr/bin/evince"},
      {"gimp.desktop", "GNU Image Manipulation Program", "gimp-2.10", "/usr/bin/gimp-2.10"},
      {"firefox-esr.desktop", "Firefox ESR", "", "/usr/lib/firefox-esr/firefox-esr"},
      {"unnamed.desktop", "", "Unnamed", "/usr/bin/unnamed"},
  };
  struct Case {
    ApplicationIdentity application;
    std::string executable;
    std::optional<std::string> expected;
  };
  // The rows separate the ways to match. "/opt/other" belongs to no entry, so the first row can
  // match only by class; "Whatever" names no entry, so the third must match by executable.
  const Case cases[] = {
      {{1, "gimp-2.10", "Gimp-2.10"}, "/opt/other", "GNU Image Manipulation Program"},
      {{2, "Navigator", "firefox-esr"}, "", "Firefox ESR"},  // id = class, case ignored
      {{3, "navigator", "Whatever"}, "/usr/lib/firefox-esr/firefox-esr", "Firefox ESR"},
      {{4, "evince", "Evince"}, "", "Document Viewer"},    // last part of a reverse-DNS id
      {{5, "xterm", "XTerm"}, "/usr/bin/xterm", "XTerm"},  // no entry: the class name
      {{6, "unnamed", "Unnamed"}, "", "Unnamed"},          // an entry without a name is skipped
      {{std::nullopt, "", ""}, "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(applicationName(c.application, c.executable, entries), c.expected)
        << c.application.wmClassName;
  }
}

}  // namespace
}  // namespace brindlet
