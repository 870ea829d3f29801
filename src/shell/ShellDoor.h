#pragma once

// The running shell as the self-checks drive it: the state the concerns share and the stores,
// the interfaces the concerns offer each other, read-outs of the windows, and the few operations
// the checks call that no other concern asks for. A check sees no concern's class.

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlsMenu.h"
#include "FanControl.h"
#include "FloatsControl.h"
#include "PagePush.h"
#include "PointerControl.h"
#include "Presentation.h"
#include "SettingsWindowControl.h"
#include "ShellState.h"
#include "ShellViews.h"
#include "ShortcutEditing.h"
#include "Stores.h"
#include "TrayControl.h"

namespace brindlet {

class Application;
class ClipboardIntake;
class Pasteboard;
struct InboxItem;

class ShellDoor {
 public:
  virtual ~ShellDoor() = default;

  virtual const ShellState& state() const = 0;
  virtual Stores& stores() = 0;
  virtual Presentation& presentation() = 0;
  virtual Application& application() = 0;

  virtual FanControl& fan() = 0;
  virtual PointerControl& pointer() = 0;
  virtual PagePush& page() = 0;
  virtual TrayControl& trayControl() = 0;
  virtual FloatsControl& floatsControl() = 0;
  virtual SettingsWindowControl& settingsControl() = 0;
  virtual const ShellViews& views() const = 0;
  virtual ShortcutEditing& shortcuts() = 0;

  // A note copied to the pasteboard in use, and a captured text kept as a note.
  virtual void copy(const InboxItem& note) = 0;
  virtual void pinSelection(const std::string& text) = 0;
  // The pasteboard the application reads and writes.
  virtual Pasteboard& pasteboard() = 0;
  // The clipboard intake's slot: a check's own intake runs there and leaves it empty.
  virtual ClipboardIntake& installClipboardIntake(std::unique_ptr<ClipboardIntake> intake) = 0;
  virtual void removeClipboardIntake() = 0;

  // The desktop entry's actions as they are built now (none before the preferences exist), and
  // the settings item of the menus.
  virtual std::optional<std::vector<MenuItem>> applicationDockMenu() const = 0;
  virtual void openPreferences() = 0;

  // The run: its command line, testing mode's data folder, and its end.
  virtual const std::vector<std::string>& words() const = 0;
  virtual std::optional<std::string> argument(const std::string& name) const = 0;
  virtual const std::optional<std::filesystem::path>& testingDataRoot() const = 0;
  virtual void terminate() = 0;
  virtual void fatal(const std::exception& error) = 0;
};

}  // namespace brindlet
