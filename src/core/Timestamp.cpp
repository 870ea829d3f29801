#include "Timestamp.h"

#include <glib.h>

#include "GLibHolders.h"

namespace brindlet {
namespace {

std::string formatLocal(std::time_t time, const char* format) {
  auto dateTime = GDateTimePtr::adopt(g_date_time_new_from_unix_local(static_cast<gint64>(time)));
  if (!dateTime) {
    return {};
  }
  // Only digits and a hyphen, so the result does not depend on the locale.
  GCharPtr text(g_date_time_format(dateTime.get(), format));
  return text ? std::string(text.get()) : std::string();
}

}  // namespace

std::string formatTimeOfDay(std::time_t time) {
  return formatLocal(time, "%H%M%S");
}

std::string formatDateAndTime(std::time_t time) {
  return formatLocal(time, "%Y%m%d-%H%M%S");
}

}  // namespace brindlet
