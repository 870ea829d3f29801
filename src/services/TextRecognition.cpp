#include "TextRecognition.h"

#include <utility>

#include "SerialQueue.h"
#include "TextRecognizer.h"
#include "TextRules.h"

namespace brindlet {

TextRecognition::TextRecognition(std::vector<std::string> languages)
    : languages_(std::move(languages)), queue_(std::make_unique<SerialQueue>("app.brindlet.ocr")) {}

TextRecognition::~TextRecognition() {
  // Joins the worker before the recognizer it uses goes away.
  queue_.reset();
}

void TextRecognition::recognize(const std::filesystem::path& fileURL, Completion completion) {
  SerialQueue* queue = queue_.get();
  std::function<Result()> work = [this, queue, fileURL] {
    Result result;
    try {
      if (!recognizer_) {
        recognizer_ = std::make_unique<TextRecognizer>(languages_);
      }
      result.text = joinLines(
          recognizer_->recognizeLines(fileURL, [queue] { return queue->isShuttingDown(); }));
    } catch (...) {
      result.error = std::current_exception();
    }
    return result;
  };
  queue_->async<Result>(std::move(work), std::move(completion));
}

std::string TextRecognition::joinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      joined += '\n';
    }
    joined += lines[i];
  }
  return trimWhitespaceAndNewlines(joined);
}

}  // namespace brindlet
