#pragma once

// Display-free rules of the drop target: which dropped URLs are looked at, size limits, which
// files may become text notes, and the names an image note takes from its file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ImageLimits.h"

namespace brindlet::drop {

constexpr std::size_t kMaxFileURLs = 8;
// Pictures: up to kMaxImageBytes (ImageLimits.h), inclusive.
constexpr std::uintmax_t kMaxTextBytes = 65'536;  // 64 KiB of UTF-8, inclusive

// Extensions (compared in lower case) whose files may become text notes.
const std::vector<std::string>& textExtensions();
bool isTextExtension(std::string_view extension);

bool imageFileSizeAllowed(std::uintmax_t bytes);
bool textFileSizeAllowed(std::uintmax_t bytes);
bool imageDataSizeAllowed(std::uintmax_t bytes);
bool plainTextSizeAllowed(std::uintmax_t bytes);

// Local paths of the first kMaxFileURLs file URLs; other schemes and malformed URIs are not
// counted.
std::vector<std::string> firstFilePaths(const std::vector<std::string>& uris);

// "photo.jpg" for "/a/photo.jpg"; its stem "photo"; its extension in lower case "jpg".
std::string fileTitle(std::string_view path);
std::string fileStem(std::string_view path);
std::string lowerCaseExtension(std::string_view path);

// Untrimmed text becomes a note only when something is left after trimming white space and
// newlines.
bool hasVisibleText(std::string_view text);

// The title of an image without a file: "1280×720 · 23:59", or "PNG · 23:59" without a size.
// `time` is the local time as "HH:mm".
std::string imageSizeTitle(int width, int height, std::string_view time);

}  // namespace brindlet::drop
