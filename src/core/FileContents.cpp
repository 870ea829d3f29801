#include "FileContents.h"

#include <glib.h>

#include "GLibHolders.h"
#include "SystemError.h"

namespace brindlet {

std::optional<std::string> readFileContents(const std::filesystem::path& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
    return std::nullopt;
  }
  GCharPtr owned(contents);
  return std::string(contents, length);
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, int mode) {
  GErrorOut error;
  if (!g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, mode, error.out())) {
    throw SystemError::fromGError(error.get());
  }
}

}  // namespace brindlet
