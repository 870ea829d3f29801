#pragma once

// On-device text recognition of one image. The engine lives in a module of its own, opened on
// the first recognition (see RecognitionEngine.h). Not thread-safe: one thread at a time (the
// recognition queue's worker) uses an instance.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brindlet {

class Image;
class RecognitionEngine;

class TextRecognizer {
 public:
  // The most pixels a picture is read at: a 4096 × 4096 page keeps its text legible, and the
  // engine's working copies (several bytes a pixel each) stay within a few hundred megabytes.
  static constexpr std::int64_t kMaxPixels = 16'777'216;

  // The language models tried together, most specific script first: the CJK models also read
  // Latin letters, while the Latin models would turn CJK text into noise.
  static const std::vector<std::string>& preferredLanguages();
  // The module beside the running program, where the build and the installation put it.
  static std::filesystem::path defaultModule();

  // `languages` empty = the installed ones among preferredLanguages(). Neither the module nor
  // the models load before the first recognition.
  explicit TextRecognizer(std::vector<std::string> languages = {},
                          std::filesystem::path module = defaultModule());
  TextRecognizer(const TextRecognizer&) = delete;
  TextRecognizer& operator=(const TextRecognizer&) = delete;
  ~TextRecognizer();

  // The text lines found in the image, top to bottom, each without its line break; empty lines
  // are left out. Throws a "Brindlet.OCR" SystemError when the engine cannot start (code 2) or
  // stops because `shouldStop` returned true (code 3), while the models load or the engine
  // reads.
  std::vector<std::string> recognizeLines(const Image& image,
                                          const std::function<bool()>& shouldStop = {});

  // The languages in use, joined with "+" (loads the module and the models if needed).
  std::string languagesInUse(const std::function<bool()>& shouldStop = {});

 private:
  RecognitionEngine& engine(const std::function<bool()>& shouldStop);

  std::vector<std::string> languages_;
  std::filesystem::path module_;
  std::unique_ptr<RecognitionEngine> engine_;
};

}  // namespace brindlet
