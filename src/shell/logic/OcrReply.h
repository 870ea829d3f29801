#pragma once

#include <optional>
#include <string>

#include "NativeTexts.h"

namespace brindlet {

// What the asking view is told about one finished recognition: the text, and the error text to
// localise when recognition failed (the error's own description is never shown) or found
// nothing.
struct OcrReply {
  std::string text;
  std::optional<TextPair> error;
};

OcrReply ocrReply(bool failed, const std::string& text);

}  // namespace brindlet
