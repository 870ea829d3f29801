// The text-recognition module: Tesseract (LSTM) behind RecognitionEngine. Built as a loadable
// module of its own, so the application links none of the engine's libraries.

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "RecognitionEngine.h"

namespace brindlet {
namespace {

// Tesseract's file reader is a plain function: the stop check of the load in progress on this
// thread reaches it here.
thread_local const RecognitionEngine::StopCheck* loadStopCheck = nullptr;

bool stopRequested(const RecognitionEngine::StopCheck* check) {
  return check != nullptr && *check && (*check)();
}

// Every model file goes through here; a stop asked for refuses the next one, which ends the
// load within one model.
bool readModelFile(const char* filename, std::vector<char>* data) {
  if (stopRequested(loadStopCheck)) {
    return false;
  }
  std::ifstream in(filename, std::ios::binary);
  if (!in) {
    return false;
  }
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::vector<std::string> split(const std::string& joined) {
  std::vector<std::string> parts;
  std::istringstream words(joined);
  for (std::string part; std::getline(words, part, '+');) {
    if (!part.empty()) {
      parts.push_back(part);
    }
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    joined += (joined.empty() ? "" : "+") + part;
  }
  return joined;
}

struct StopRequest {
  const RecognitionEngine::StopCheck* shouldStop;
};

bool cancelRecognition(void* data, int /*words*/) {
  return stopRequested(static_cast<StopRequest*>(data)->shouldStop);
}

class TesseractEngine final : public RecognitionEngine {
 public:
  TesseractEngine(std::string languages, bool installedOnly)
      : languages_(std::move(languages)), installedOnly_(installedOnly) {}

  ~TesseractEngine() override { api_.End(); }

  Outcome start(const StopCheck& shouldStop) override {
    if (started_) {
      return Outcome::done;
    }
    loadStopCheck = &shouldStop;
    Outcome outcome = load(shouldStop);
    loadStopCheck = nullptr;
    if (outcome != Outcome::done) {
      api_.End();
      return outcome;
    }
    // Whole-page layout analysis (the library's own default reads the page as one block,
    // which runs side-by-side columns together).
    api_.SetPageSegMode(tesseract::PSM_AUTO);
    started_ = true;
    return Outcome::done;
  }

  std::string languages() const override { return languages_; }

  Outcome recognizeLines(const RgbPixels& pixels, const StopCheck& shouldStop,
                         std::vector<std::string>& lines) override {
    if (!started_) {
      return Outcome::failed;
    }
    api_.SetImage(pixels.bytes, pixels.width, pixels.height, 3, pixels.stride);
    StopRequest request{&shouldStop};
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = cancelRecognition;
    monitor.cancel_this = &request;
    if (api_.Recognize(&monitor) != 0) {
      api_.Clear();
      return stopRequested(&shouldStop) ? Outcome::stopped : Outcome::failed;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
    if (it) {
      do {
        std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!text) {
          continue;
        }
        std::string line(text.get());
        while (!line.empty() &&
               (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
          line.pop_back();
        }
        if (!line.empty()) {
          lines.push_back(std::move(line));
        }
      } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api_.Clear();
    return Outcome::done;
  }

 private:
  bool init() {
    // The engine's chatter (a model it cannot load included) would otherwise land on standard
    // error; the setting is global and outlives a failed start.
    api_.SetVariable("debug_file", "/dev/null");
    return api_.Init(nullptr, 0, languages_.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr,
                     nullptr, false, readModelFile) == 0;
  }

  Outcome load(const StopCheck& shouldStop) {
    if (languages_.empty()) {
      return Outcome::failed;
    }
    bool loaded = init();
    if (stopRequested(&shouldStop)) {
      return Outcome::stopped;
    }
    if (installedOnly_) {
      // A missing model drops out of the set; Init reports which ones the data folder holds.
      std::vector<std::string> available;
      api_.GetAvailableLanguagesAsVector(&available);
      std::vector<std::string> installed;
      for (const auto& language : split(languages_)) {
        if (std::find(available.begin(), available.end(), language) != available.end()) {
          installed.push_back(language);
        }
      }
      if (join(installed) != languages_) {
        languages_ = join(installed);
        api_.End();
        loaded = !installed.empty() && init();
        if (stopRequested(&shouldStop)) {
          return Outcome::stopped;
        }
      }
    }
    return loaded ? Outcome::done : Outcome::failed;
  }

  tesseract::TessBaseAPI api_;
  std::string languages_;
  bool installedOnly_;
  bool started_ = false;
};

}  // namespace
}  // namespace brindlet

extern "C" __attribute__((visibility("default"))) brindlet::RecognitionEngine*
brindlet_new_recognition_engine(const char* languages, bool installedOnly) {
  try {
    return new brindlet::TesseractEngine(languages != nullptr ? languages : "", installedOnly);
  } catch (...) {
    return nullptr;
  }
}
