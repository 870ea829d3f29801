/*
 * Holds the rules for dropped content: which extensions count as text, which sizes are allowed,
 * which paths are taken and how titles are made. The functions work on the strings and numbers
 * given and open no file, so callers supply the sizes.
 */
#include "DropRules.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "FileURI.h"
#include "GLibHolders.h"
#include "TextRules.h"

namespace brindlet::drop {

const std::vector<std::string>& textExtensions() {
  // Keep the entries in lower case and without a dot: isTextExtension lowers its argument before
  // comparing, so "MD" matches but ".md" does not.
  static const std::vector<std::string> extensions = {
      "txt",   "md", "markdown", "json", "csv", "log", "xml",  "yaml", "yml",
      "swift", "ts", "tsx",      "js",   "py",  "cs",  "html", "css"};
  return extensions;
}

bool isTextExtension(std::string_view extension) {
  // The length is passed because a string_view need not end in a zero byte.
  GCharPtr lower(g_ascii_strdown(extension.data(), gssize(extension.size())));
  const auto& known = textExtensions();
  return std::find(known.begin(), known.end(), lower.get()) != known.end();
}

bool imageFileSizeAllowed(std::uintmax_t bytes) {
  // An empty file is refused, whereas imageDataSizeAllowed lets zero bytes pass.
  return bytes >= 1 && bytes <= kMaxImageBytes;
}

bool textFileSizeAllowed(std::uintmax_t bytes) {
  return bytes >= 1 && bytes <= kMaxTextBytes;
}

bool imageDataSizeAllowed(std::uintmax_t bytes) {
  return bytes <= kMaxImageBytes;
}

bool plainTextSizeAllowed(std::uintmax_t bytes) {
  return bytes <= kMaxTextBytes;
}

std::vector<std::string> firstFilePaths(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    // The cap counts accepted paths, so skipped URIs use up no place.
    if (paths.size() == kMaxFileURLs) {
      break;
    }
    // Only file URIs count: another scheme or a malformed URI is skipped.
    if (auto file = fileURIParts(uri)) {
      paths.push_back(std::move(file->path));
    }
  }
  return paths;
}

std::string fileTitle(std::string_view path) {
  return std::filesystem::path(path).filename().string();
}

std::string fileStem(std::string_view path) {
  // Only the last extension goes: "a.tar.gz" gives "a.tar", and ".profile" stays whole.
  return std::filesystem::path(path).stem().string();
}

std::string lowerCaseExtension(std::string_view path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Empty for names such as "README" and ".profile"; "B.TXT" ends as "txt".
  if (!extension.empty()) {
    extension.erase(0, 1);  // the dot
  }
  GCharPtr lower(g_ascii_strdown(extension.c_str(), -1));
  return lower.get();
}

bool hasVisibleText(std::string_view text) {
  return !trimWhitespaceAndNewlines(text).empty();
}

std::string imageSizeTitle(int width, int height, std::string_view time) {
  // A side below 1 gives no usable size, so the title names the format instead.
  if (width < 1 || height < 1) {
    return "PNG \u00B7 " + std::string(time);
  }
  return std::to_string(width) + "\u00D7" + std::to_string(height) + " \u00B7 " + std::string(time);
}

}  // namespace brindlet::drop
