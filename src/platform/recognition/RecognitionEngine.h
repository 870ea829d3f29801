#pragma once

// What the text-recognition module offers the application. The module holds the engine and
// everything it links (Tesseract, its OpenMP runtime, Leptonica, ...): it is opened on the first
// recognition, so start-up never loads any of it. Host and module are built together; nothing
// but plain values and this interface crosses between them, and no exception does.

#include <functional>
#include <string>
#include <vector>

namespace brindlet {

// Rows of RGB pixels, 3 bytes each, `stride` bytes apart.
struct RgbPixels {
  const unsigned char* bytes = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

class RecognitionEngine {
 public:
  enum class Outcome { done, stopped, failed };
  using StopCheck = std::function<bool()>;

  virtual ~RecognitionEngine() = default;

  // Loads the models, once. `shouldStop` is asked before each model file is read, so a quit
  // never waits for the whole set to load.
  virtual Outcome start(const StopCheck& shouldStop) = 0;
  // The languages in use after a successful start, joined with "+".
  virtual std::string languages() const = 0;
  // The text lines found, top to bottom, without their line breaks; empty lines left out.
  // `shouldStop` is asked while the engine works.
  virtual Outcome recognizeLines(const RgbPixels& pixels, const StopCheck& shouldStop,
                                 std::vector<std::string>& lines) = 0;
};

// The module's one entry point, looked up by this name. `languages` joined with "+"; with
// `installedOnly`, models the data folder lacks drop out of the set.
using NewRecognitionEngine = RecognitionEngine* (*)(const char* languages, bool installedOnly);
inline constexpr const char* kNewRecognitionEngineSymbol = "brindlet_new_recognition_engine";

}  // namespace brindlet
