/*
 * Answers questions about the active window's application over a private X connection, opened at
 * the first question and kept for later ones.
 */
#include "FrontmostApplication.h"

#include "FullScreen.h"
#include "PrivateXConnection.h"
#include "SelectionOwnership.h"

namespace brindlet {

FrontmostApplication::FrontmostApplication() = default;

FrontmostApplication::~FrontmostApplication() = default;

bool FrontmostApplication::connect() {
  // A failed open leaves the pointer null, so the next question tries again.
  if (!connection_) {
    connection_ = PrivateXConnection::open();
  }
  return connection_ != nullptr;
}

std::optional<int> FrontmostApplication::processId() {
  if (!connect()) {
    return std::nullopt;
  }
  return frontmostProcessId(*connection_);
}

bool FrontmostApplication::ownsPrimarySelection() {
  if (!connect()) {
    return false;
  }
  // Read once and reused with the same connection; a failed read is not stored and is repeated
  // next time.
  if (!resourceIdMask_) {
    resourceIdMask_ = resourceIdMask(*connection_);
    if (!resourceIdMask_) {
      return false;
    }
  }
  return primaryOwnedByActiveClient(*connection_, *resourceIdMask_);
}

}  // namespace brindlet
