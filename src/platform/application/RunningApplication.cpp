/*
 * Hands out the process's default GApplication only once it is a registered, non-remote
 * GtkApplication, and nullptr otherwise.
 */
#include "RunningApplication.h"

namespace brindlet {

GtkApplication* runningApplication() {
  GApplication* application = g_application_get_default();
  if (application == nullptr || !GTK_IS_APPLICATION(application) ||
      !g_application_get_is_registered(application) || g_application_get_is_remote(application)) {
    return nullptr;
  }
  return GTK_APPLICATION(application);
}

}  // namespace brindlet
