/*
 * Carries a GLib error's domain, code and message over into the application's own error type, with
 * a fixed "Brindlet" error standing in for null.
 */
#include "SystemError.h"

#include <glib.h>

namespace brindlet {

SystemError SystemError::fromGError(const GError* error) {
  if (error == nullptr) {
    return SystemError("Brindlet", 1, "Unknown error");
  }
  return SystemError(g_quark_to_string(error->domain), error->code, error->message);
}

std::string SystemError::debugDescription() const {
  return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + what() + "\"";
}

}  // namespace brindlet
