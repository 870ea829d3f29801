/*
 * Adapts the live shell to the set of callbacks the clipboard check works through, then starts
 * that check with them.
 */
#include "DelegateIntakeCheck.h"

#include "ClipboardIntake.h"
#include "SessionStore.h"
#include "ShellDoor.h"
#include "StoreError.h"
#include "Version.h"

namespace brindlet {

IntakeCheckNeighbours intakeCheckNeighbours(ShellDoor& delegate) {
  const auto& dataRoot = delegate.testingDataRoot();
  if (!dataRoot) {
    throw StoreError::invalidConfiguration("The clipboard check runs in testing mode only");
  }
  // Each callback asks the delegate again when it is called and holds it by reference; only the
  // data root is copied here.
  return IntakeCheckNeighbours{
      .pasteboard = [&delegate]() -> Pasteboard& { return delegate.pasteboard(); },
      .store = [&delegate]() -> SessionStore& { return delegate.stores().notes(); },
      .installIntake = [&delegate](std::unique_ptr<ClipboardIntake> intake) -> ClipboardIntake& {
        return delegate.installClipboardIntake(std::move(intake));
      },
      .removeIntake = [&delegate] { delegate.removeClipboardIntake(); },
      .copy = [&delegate](const InboxItem& note) { delegate.copy(note); },
      .activeDisplayID = [&delegate] { return displayID(delegate.fan().activeScreen()); },
      .testingDataRoot = *dataRoot,
  };
}

Task<std::vector<std::string>> checkClipboardIntake(ShellDoor& delegate,
                                                    std::vector<std::uint8_t> sample) {
  // A plain function, not a coroutine: outside testing mode the error is thrown by this call
  // itself, before any task exists.
  return checkClipboardIntake(intakeCheckNeighbours(delegate), std::move(sample));
}

}  // namespace brindlet
