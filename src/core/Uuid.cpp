/*
 * Draws random UUIDs from GLib, raising their lower-case text to capitals, and checks UUID text.
 */
#include "Uuid.h"

#include <glib.h>

#include "GLibHolders.h"

namespace brindlet {

std::string newUUID() {
  GCharPtr uuid(g_uuid_string_random());
  GCharPtr upper(g_ascii_strup(uuid.get(), -1));
  return upper.get();
}

bool isUUID(const std::string& text) {
  return g_uuid_string_is_valid(text.c_str());
}

}  // namespace brindlet
