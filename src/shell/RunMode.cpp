/*
 * Chooses between two whole configurations: the struct's own defaults for a person's run, or the
 * testing set.
 */
#include "RunMode.h"

#include "Arguments.h"
#include "Pasteboard.h"

namespace brindlet {

RunMode RunMode::fromArguments(const std::vector<std::string>& words) {
  if (!isTestingMode(words)) {
    return RunMode{};
  }
  // Every field is named here, in the order the struct declares them, as designated initialisers
  // require; one left out would silently keep its value from a person's run.
  return RunMode{.singleInstance = false,
                 .ownDataFolder = true,
                 .exitsOnFatalError = true,
                 .restoresUpdateHandoff = false,
                 .followsDockPreference = false,
                 .startupEnd = StartupEnd::startSelfCheck,
                 .collectImages = true,
                 .appearance = "glass",
                 .keepsInterfaceChoices = false,
                 .privatePasteboard = kSmokePasteboardName,
                 .menusFollowChanges = false,
                 .reachesOutside = false,
                 .reportsSettingsMoves = true};
}

}  // namespace brindlet
