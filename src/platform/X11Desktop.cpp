/*
 * Answers desktop questions by forwarding to Screens and MainQueue, and asks the private X
 * connection about the frontmost window. Until openConnection has succeeded, activeWindow gives no
 * value and otherApplicationFillsScreen gives false.
 */
#include "X11Desktop.h"

#include <unistd.h>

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

Point X11Desktop::mouseLocation() {
  return Screens::mouseLocation();
}

unsigned X11Desktop::pressedMouseButtons() {
  return Screens::pressedMouseButtons();
}

std::vector<Screen> X11Desktop::screens() {
  return Screens::all();
}

std::optional<Screen> X11Desktop::mainScreen() {
  return Screens::main();
}

std::optional<unsigned long> X11Desktop::activeWindow() {
  if (!connection_) {
    return std::nullopt;
  }
  // The qualification picks the free function; unqualified, the name would find this method.
  const auto frontmost = brindlet::activeWindow(*connection_);
  return frontmost ? std::optional<unsigned long>(frontmost->window) : std::nullopt;
}

bool X11Desktop::otherApplicationFillsScreen(const Rect& screenFrame) {
  if (!connection_) {
    return false;
  }
  const auto frontmost = brindlet::activeWindow(*connection_);
  // Our own full-screen window does not count. A window without a known process id is taken as
  // another application's.
  if (!frontmost || (frontmost->processId && *frontmost->processId == getpid())) {
    return false;
  }
  return frontmost->coversScreen(screenFrame);
}

double X11Desktop::now() {
  return MainQueue::now();
}

}  // namespace brindlet
