#include "FileContents.h"

#include <glib.h>

#include <glib/gstdio.h>
#include <sys/stat.h>

#include "GLibHolders.h"
#include "PendingFile.h"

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
  // Replacing a file with contents is flushed first, so a crash leaves the old or the new
  // contents and never an empty file; a new file needs no flush for that.
  GStatBuf existing;
  const bool replaces =
      g_lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && existing.st_size > 0;
  PendingFile file;
  int failure = file.write(path.parent_path(), bytes, mode, replaces);
  if (failure == 0) {
    failure = file.commitAs(path);
  }
  if (failure != 0) {
    throwWriteError(failure, path);
  }
}

}  // namespace brindlet
