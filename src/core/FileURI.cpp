/*
 * Converts between paths and file URIs through GLib, whose allocated strings are held so that each
 * return frees them.
 */
#include "FileURI.h"

#include <glib.h>

#include "GLibHolders.h"

namespace brindlet {

std::optional<FileURIParts> fileURIParts(const std::string& uri) {
  gchar* rawHost = nullptr;
  const GCharPtr path(g_filename_from_uri(uri.c_str(), &rawHost, nullptr));
  // Stays null when the URI names no host, which then reads as an empty string.
  const GCharPtr host(rawHost);
  if (!path) {
    return std::nullopt;
  }
  return FileURIParts{path.get(), host ? host.get() : ""};
}

std::string fileURIOf(const std::string& absolutePath) {
  const GCharPtr uri(g_filename_to_uri(absolutePath.c_str(), nullptr, nullptr));
  return uri ? uri.get() : "file://" + absolutePath;
}

std::string escapedURIComponent(const std::string& text) {
  // FALSE escapes non-ASCII bytes too: "é" becomes "%C3%A9".
  const GCharPtr escaped(g_uri_escape_string(text.c_str(), nullptr, FALSE));
  return escaped.get();
}

}  // namespace brindlet
