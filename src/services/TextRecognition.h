#pragma once

// Reads the text in image files off the main thread. Requests run one at a time on the serial
// queue "app.brindlet.ocr", in the order they were made; each completion runs exactly once, on
// the main thread, unless the service is destroyed first (then pending completions are dropped).

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TextRecognizer.h"

namespace brindlet {

class SerialQueue;

class TextRecognition {
 public:
  // Success holds the text (possibly empty); failure holds the error.
  struct Result {
    std::string text;
    std::exception_ptr error;
    bool succeeded() const { return !error; }
  };
  using Completion = std::function<void(Result)>;

  // `languages` empty = every installed model the recognizer prefers; `module` = where the
  // engine is (beside the program unless a test says otherwise).
  explicit TextRecognition(std::vector<std::string> languages = {},
                           std::filesystem::path module = TextRecognizer::defaultModule());
  TextRecognition(const TextRecognition&) = delete;
  TextRecognition& operator=(const TextRecognition&) = delete;
  // Drops the requests not started; the running one stops at its next look (before the next
  // model file loads, or while the engine reads), so quitting never waits for the models.
  ~TextRecognition();

  // Returns at once. Only a regular file of at most the image size limit is read (a FIFO or a
  // device never blocks the worker), and it decodes within the image pixel budget, scaled down
  // to TextRecognizer::kMaxPixels as it is read. Such a file failing to read or decode fails
  // with a "Brindlet.OCR" error whose description is "err.invalidImage".
  void recognize(const std::filesystem::path& fileURL, Completion completion);

  // The recognised lines as one text: joined by line feeds, trimmed at both ends.
  static std::string joinLines(const std::vector<std::string>& lines);

 private:
  // Built and used on the worker thread only; declared before the queue so it outlives it.
  std::unique_ptr<TextRecognizer> recognizer_;
  std::vector<std::string> languages_;
  std::filesystem::path module_;
  std::unique_ptr<SerialQueue> queue_;
};

}  // namespace brindlet
