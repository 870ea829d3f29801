/*
 * Turns an image file into text on a worker queue: recognize() queues a closure that decodes the
 * picture, runs the recognizer and joins its lines, and the queue passes the Result to the
 * completion. Requests share one recognizer, used only inside that closure; because the queue is
 * serial, it needs no lock.
 */
#include "TextRecognition.h"

#include <span>
#include <utility>

#include "BoundedFile.h"
#include "Image.h"
#include "ImageLimits.h"
#include "SerialQueue.h"
#include "SystemError.h"
#include "TextRules.h"

namespace brindlet {
namespace {

// A note's picture, read under the rules of every other image we take in, and scaled down to
// what recognition needs while it is decoded.
Image readImage(const std::filesystem::path& file) {
  const auto bytes = readBoundedFile(file, kMaxImageBytes).bytes;
  const auto image =
      bytes ? Image::decodeWithin(
                  std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                  TextRecognizer::kMaxPixels)
            : std::nullopt;
  if (!image) {
    throw SystemError("Brindlet.OCR", 1, "err.invalidImage");
  }
  return *image;
}

}  // namespace

TextRecognition::TextRecognition(std::vector<std::string> languages, std::filesystem::path module)
    : languages_(std::move(languages)),
      module_(std::move(module)),
      queue_(std::make_unique<SerialQueue>("app.brindlet.ocr")) {}

TextRecognition::~TextRecognition() {
  // Joins the worker before the recognizer it uses goes away.
  queue_.reset();
}

void TextRecognition::recognize(const std::filesystem::path& fileURL, Completion completion) {
  // Taken as a raw pointer because unique_ptr::reset() nulls queue_ before it deletes the queue: a
  // job still running during destruction would find queue_ null in its stop check.
  SerialQueue* queue = queue_.get();
  std::function<Result()> work = [this, queue, fileURL] {
    Result result;
    try {
      const Image image = readImage(fileURL);
      // Built for the first picture that decodes, then kept; if construction throws, the pointer
      // stays empty and the next request tries again.
      if (!recognizer_) {
        recognizer_ = std::make_unique<TextRecognizer>(languages_, module_);
      }
      result.text = joinLines(
          recognizer_->recognizeLines(image, [queue] { return queue->isShuttingDown(); }));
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
  // Trimming follows joining, so blank outer lines vanish too: "", "a", "b" join to "\na\nb" and
  // return "a\nb".
  return trimWhitespaceAndNewlines(joined);
}

}  // namespace brindlet
