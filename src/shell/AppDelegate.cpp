#include "AppDelegate.h"

#include "Arguments.h"
#include "LocaleRule.h"
#include "NotePanel.h"
#include "PreferencesStore.h"
#include "SessionStore.h"

namespace brindlet {

AppDelegate::AppDelegate(Application& application, std::vector<std::string> words)
    : application_(application), words_(std::move(words)) {
  testing.testing = isTestingMode(words_);
}

AppDelegate::~AppDelegate() {
  // Panels do not own their web views: detach them before the views go.
  for (auto* panel : {fan.panel.get(), settings.settings.get(), tray.trayPanel.get()}) {
    if (panel != nullptr) {
      panel->close();
    }
  }
}

std::optional<std::string> AppDelegate::argument(const std::string& name) const {
  return brindlet::argument(words_, name);
}

}  // namespace brindlet
