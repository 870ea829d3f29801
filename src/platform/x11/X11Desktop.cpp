#include "X11Desktop.h"

#include <unistd.h>

#include "ApplicationName.h"
#include "FullScreen.h"
#include "MainQueue.h"
#include "PrivateXConnection.h"
#include "Screens.h"

namespace brindlet {

X11Desktop::X11Desktop() = default;

void X11Desktop::openConnection() {
  connection_ = PrivateXConnection::open();
}

X11Desktop::~X11Desktop() = default;

X11Desktop::PointerSample X11Desktop::sample() {
  if (connection_) {
    // The connection keeps its reading for this turn, and drops it as soon as an event from the
    // server may tell of a move: the event monitor may have asked already.
    const auto reading = connection_->pointer();
    const auto pointer =
        reading ? Screens::pointerFromRoot(reading->rootX, reading->rootY, reading->mask)
                : Screens::PointerState{};
    return {pointer.location, pointer.buttons};
  }
  if (!sample_) {
    const auto pointer = Screens::pointer();
    sample_ = PointerSample{pointer.location, pointer.buttons};
    forgetSample_ = MainQueue::async([this] { sample_.reset(); });
  }
  return *sample_;
}

Point X11Desktop::mouseLocation() {
  return sample().location;
}

unsigned X11Desktop::pressedMouseButtons() {
  return sample().buttons;
}

// Our observers hear of changes through us, after the cache: an observer that GDK called
// before us would read the old screens.
void X11Desktop::followScreenChanges() {
  if (screenChanges_.watching()) {
    return;
  }
  // What was read while nothing watched may be stale (and without a display nothing can watch:
  // then every read is fresh).
  screens_.reset();
  mainScreen_.reset();
  screenChanges_ = Screens::observeChanges([this] {
    screens_.reset();
    mainScreen_.reset();
    observers_.notify();
  });
}

const std::vector<Screen>& X11Desktop::cachedScreens() {
  followScreenChanges();
  if (!screens_) {
    screens_ = Screens::all();
    mainScreen_ = Screens::main();
  }
  return *screens_;
}

Observation X11Desktop::observeScreenChanges(std::function<void()> onChange) {
  followScreenChanges();
  return observers_.add(std::move(onChange));
}

std::vector<Screen> X11Desktop::screens() {
  return cachedScreens();
}

std::optional<Screen> X11Desktop::mainScreen() {
  cachedScreens();
  return mainScreen_;
}

std::optional<unsigned long> X11Desktop::activeWindow() {
  if (!connection_) {
    return std::nullopt;
  }
  const auto frontmost = brindlet::activeWindow(*connection_);
  return frontmost ? std::optional<unsigned long>(frontmost->window) : std::nullopt;
}

std::optional<ApplicationIdentity> X11Desktop::frontmostApplication() {
  return connection_ ? frontmostApplicationIdentity(*connection_) : std::nullopt;
}

bool X11Desktop::otherApplicationFillsScreen(const Rect& screenFrame) {
  if (!connection_) {
    return false;
  }
  const auto frontmost = brindlet::activeWindow(*connection_);
  if (!frontmost || (frontmost->processId && *frontmost->processId == getpid())) {
    return false;
  }
  return frontmost->coversScreen(screenFrame);
}

double X11Desktop::now() {
  return MainQueue::now();
}

}  // namespace brindlet
