#include "Uuid.h"

#include <glib.h>

#include "GLibHolders.h"

namespace brindlet {

std::string newUUID() {
  GCharPtr uuid(g_uuid_string_random());
  GCharPtr upper(g_ascii_strup(uuid.get(), -1));
  return upper.get();
}

}  // namespace brindlet
