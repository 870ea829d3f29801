#pragma once

// On-device text recognition of one image file with Tesseract. Not thread-safe: one thread at a
// time (the recognition queue's worker) uses an instance.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brindlet {

class TextRecognizer {
 public:
  // The language models tried together, most specific script first: the CJK models also read
  // Latin letters, while the Latin models would turn CJK text into noise.
  static const std::vector<std::string>& preferredLanguages();

  // `languages` empty = the installed ones among preferredLanguages(). The models load on the
  // first recognition.
  explicit TextRecognizer(std::vector<std::string> languages = {});
  TextRecognizer(const TextRecognizer&) = delete;
  TextRecognizer& operator=(const TextRecognizer&) = delete;
  ~TextRecognizer();

  // The text lines found in the image, top to bottom, each without its line break; empty
  // lines are left out. Throws SystemError "Brindlet.OCR" 1 "err.invalidImage" when the file
  // cannot be read or decoded, and a "Brindlet.OCR" error when the engine cannot start or stops
  // because `shouldStop` returned true.
  std::vector<std::string> recognizeLines(const std::filesystem::path& file,
                                          const std::function<bool()>& shouldStop = {});

  // The languages in use, joined with "+" (loads the models if needed).
  std::string languagesInUse();

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace brindlet
