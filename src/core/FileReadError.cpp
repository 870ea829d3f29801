/*
 * Turns a FileFailure into a SystemError by mapping its kind to a GFileError code and quoting the
 * file and reason in the message.
 */
#include "FileReadError.h"

#include <glib.h>

namespace brindlet {
namespace {

GFileError fileErrorOf(FileFailure::Kind kind) {
  switch (kind) {
    case FileFailure::Kind::missing:
      return G_FILE_ERROR_NOENT;
    case FileFailure::Kind::notRegularFile:
      return G_FILE_ERROR_INVAL;
    case FileFailure::Kind::tooLarge:
      return G_FILE_ERROR_FAILED;
    // Both share the general I/O code below. Without a default case, compilers can warn about a
    // kind added later.
    case FileFailure::Kind::unreadable:
    case FileFailure::Kind::none:
      break;
  }
  return G_FILE_ERROR_IO;
}

}  // namespace

SystemError fileReadError(const std::filesystem::path& file, const FileFailure& failure) {
  return SystemError(g_quark_to_string(G_FILE_ERROR), fileErrorOf(failure.kind),
                     "Failed to read file \u201c" + file.string() + "\u201d: " + failure.reason);
}

}  // namespace brindlet
