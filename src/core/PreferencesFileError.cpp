/*
 * Composes one readable message from the list of settings that fell back to their defaults, and
 * keeps the list beside it.
 */
#include "PreferencesFileError.h"

#include <string>
#include <utility>

namespace brindlet {
namespace {

// The names the settings page gives them.
std::string labelOf(const std::string& member) {
  // Two members share this label; describe() also prints the member's own name, which tells them
  // apart.
  if (member == "collectImages" || member == "collectScreenshots") {
    return "Automatically collect clipboard images";
  }
  if (member == "textShortcut") {
    return "Collect selected text";
  }
  if (member == "openShortcut") {
    return "Show notes";
  }
  if (member == "launchAtLogin") {
    return "Open at login";
  }
  if (member == "showInDock") {
    return "Show in taskbar";
  }
  return member;
}

std::string describe(const std::vector<PreferencesFallback>& fallbacks) {
  std::string members;
  for (const auto& fallback : fallbacks) {
    // An empty member name means the whole file failed, so this returns at once and drops the
    // members gathered so far.
    if (fallback.member.empty()) {
      return "The settings file could not be read (" + fallback.reason +
             "); every setting is at its default.";
    }
    // An openShortcut with the reason "missing" adds: Show notes ("openShortcut" was missing).
    members += (members.empty() ? "" : "; ") + labelOf(fallback.member) + " (\"" + fallback.member +
               "\" was " + fallback.reason + ")";
  }
  return "Some settings could not be read from the settings file and are at their defaults: " +
         members + ". The other settings were kept.";
}

}  // namespace

// The base class is initialised first, so describe() reads the list before it is moved into
// fallbacks_.
PreferencesFileError::PreferencesFileError(std::vector<PreferencesFallback> fallbacks)
    : AppError(describe(fallbacks)), fallbacks_(std::move(fallbacks)) {}

}  // namespace brindlet
