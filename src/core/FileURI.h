#pragma once

// File URIs read and written as GLib does, so every layer agrees on one spelling.

#include <optional>
#include <string>
#include <string_view>

namespace brindlet {

struct FileURIParts {
  std::string path;  // absolute, escapes decoded; a query stays part of it
  std::string host;  // empty without one
};

// Nothing for another scheme, a fragment, a host that is not a host name, an escaped slash or
// NUL, or a malformed escape.
std::optional<FileURIParts> fileURIParts(const std::string& uri);

// "file://" and the absolute path, escaped.
std::string fileURIOf(const std::string& absolutePath);

// Every byte but letters, digits and "-._~" escaped, UTF-8 included.
std::string escapedURIComponent(const std::string& text);

}  // namespace brindlet
