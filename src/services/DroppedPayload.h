#pragma once

// What a drop yields: image notes (always PNG) and text notes.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "JsonString.h"

namespace brindlet {

class PreparedPNG;

struct DroppedImage {
  std::string pngData;
  std::string title;                    // the file name, or the size and time
  std::optional<std::string> fileStem;  // a dropped file's name without extension
  int width = 0;                        // pixels
  int height = 0;
  // PNG data URI, longer side at most 560 pixels; may be empty. Serialised for the pages where
  // it is made, off the main loop.
  JsonString thumbnail;
  // The note's file, written ahead off the main loop when the owner asked for it; dropping it
  // unused deletes the file.
  std::shared_ptr<PreparedPNG> prepared;
};

struct DroppedText {
  std::string text;  // as dropped or read, untrimmed
};

struct DroppedPayload {
  std::variant<DroppedImage, DroppedText> content;

  const DroppedImage* image() const { return std::get_if<DroppedImage>(&content); }
  const DroppedText* text() const { return std::get_if<DroppedText>(&content); }
};

}  // namespace brindlet
