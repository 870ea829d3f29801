#pragma once

// The full-size preview of an image note file as a PNG data URI: the file's own bytes when
// `sendsFile` allows it for the image's pixel size and the file's length, else the image
// re-encoded with its longer side at `maxEdge` pixels. Slow: call off the main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace brindlet {

using SendsFileRule = std::function<bool(int width, int height, std::uintmax_t fileBytes)>;

// Empty when the file cannot be read or decoded, or the encoding failed.
std::string fullPreviewDataURI(const std::filesystem::path& file, const SendsFileRule& sendsFile,
                               int maxEdge);

}  // namespace brindlet
