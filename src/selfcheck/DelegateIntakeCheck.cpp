#include "DelegateIntakeCheck.h"

#include "AppDelegate.h"
#include "ClipboardIntake.h"
#include "SessionStore.h"
#include "StoreError.h"
#include "Version.h"

namespace brindlet {

IntakeCheckNeighbours intakeCheckNeighbours(AppDelegate& delegate) {
  const auto& dataRoot = delegate.testingDataRoot();
  if (!dataRoot || delegate.stores().notes() == nullptr) {
    throw StoreError::invalidConfiguration("The clipboard check runs in testing mode only");
  }
  return IntakeCheckNeighbours{
      .pasteboard = [&delegate]() -> Pasteboard& { return delegate.clipboard().pasteboard(); },
      .store = [&delegate]() -> SessionStore& { return *delegate.stores().notes(); },
      .installIntake = [&delegate](std::unique_ptr<ClipboardIntake> intake) -> ClipboardIntake& {
        return delegate.clipboard().installClipboardIntake(std::move(intake));
      },
      .removeIntake = [&delegate] { delegate.clipboard().removeClipboardIntake(); },
      .copy = [&delegate](const InboxItem& note) { delegate.transfer().copy(note); },
      .activeDisplayID = [&delegate] { return displayID(delegate.fan().activeScreen()); },
      .testingDataRoot = *dataRoot,
  };
}

Task<std::vector<std::string>> checkClipboardIntake(AppDelegate& delegate,
                                                    std::vector<std::uint8_t> sample) {
  return checkClipboardIntake(intakeCheckNeighbours(delegate), std::move(sample));
}

}  // namespace brindlet
