/*
 * Answers queries over one private X connection, opened on the first call and then kept; a failed
 * open is tried again next time.
 */
#include "FrontmostApplication.h"

#include "FullScreen.h"
#include "PrivateXConnection.h"

namespace brindlet {

FrontmostApplication::FrontmostApplication() = default;

FrontmostApplication::~FrontmostApplication() = default;

std::optional<int> FrontmostApplication::processId() {
  if (!connection_) {
    connection_ = PrivateXConnection::open();
    if (!connection_) {
      return std::nullopt;
    }
  }
  return frontmostProcessId(*connection_);
}

}  // namespace brindlet
