/*
 * Reads the text lines of an image file with Tesseract. recognizeLines decodes the file to packed
 * RGB, has languagesInUse load the models if they are not loaded yet, runs the recognition and
 * copies the lines out. The engine and its models stay loaded between calls, while the image and
 * results are cleared after each recognition. Failures are thrown as SystemError with code 1 for
 * the image, 2 for the models and 3 for a recognition that did not complete.
 */
#include "TextRecognizer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "GObjectPtr.h"
#include "SystemError.h"

namespace brindlet {
namespace {

constexpr const char* errorDomain = "Brindlet.OCR";

// Builds the form Tesseract expects: "jpn" and "eng" become "jpn+eng", and an empty list gives an
// empty string.
std::string joinLanguages(const std::vector<std::string>& languages) {
  std::string joined;
  for (const auto& language : languages) {
    joined += (joined.empty() ? "" : "+") + language;
  }
  return joined;
}

// RGB rows with any transparency laid over white, as a page would show it.
struct RgbImage {
  std::vector<unsigned char> bytes;
  int width = 0;
  int height = 0;
};

RgbImage decodeImage(const std::filesystem::path& file) {
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
  if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf.get()) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8) {
    throw SystemError(errorDomain, 1, "err.invalidImage");
  }
  RgbImage image;
  image.width = gdk_pixbuf_get_width(pixbuf.get());
  image.height = gdk_pixbuf_get_height(pixbuf.get());
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  // The rows are packed without padding, unlike the pixbuf's, so recognizeLines can pass width * 3
  // as the row length. The cast makes the product 64-bit on 64-bit systems, out of reach of int
  // overflow.
  image.bytes.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  unsigned char* out = image.bytes.data();
  for (int y = 0; y < image.height; ++y) {
    const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < image.width; ++x) {
      const guchar* pixel = row + x * channels;
      // Each channel is blended over white, and the 127 rounds to nearest. Black at alpha 128
      // gives (0 + 255 * 127 + 127) / 255 = 127; at alpha 255 the channel is unchanged.
      const unsigned a = alpha ? pixel[3] : 255;
      for (int c = 0; c < 3; ++c) {
        *out++ = static_cast<unsigned char>((pixel[c] * a + 255 * (255 - a) + 127) / 255);
      }
    }
  }
  return image;
}

// Only points at the caller's function, so it must not outlive the recognizeLines call that made
// it.
struct StopRequest {
  const std::function<bool()>* shouldStop;
};

bool cancelRecognition(void* data, int /*words*/) {
  const auto* request = static_cast<StopRequest*>(data);
  // An empty function means the recognition is never cancelled, which is the default for
  // recognizeLines.
  return *request->shouldStop && (*request->shouldStop)();
}

}  // namespace

struct TextRecognizer::Engine {
  tesseract::TessBaseAPI api;
  std::string languages;
  // Set only after a complete start; a start that throws leaves it false, so the next call tries
  // again.
  bool started = false;
};

const std::vector<std::string>& TextRecognizer::preferredLanguages() {
  static const std::vector<std::string> languages{"chi_sim", "chi_tra", "jpn", "kor", "eng", "spa"};
  return languages;
}

TextRecognizer::TextRecognizer(std::vector<std::string> languages)
    : engine_(std::make_unique<Engine>()) {
  engine_->languages = joinLanguages(languages);
}

// Defined here because Engine is incomplete in the header and unique_ptr needs the full type to
// delete it.
TextRecognizer::~TextRecognizer() = default;

std::string TextRecognizer::languagesInUse() {
  auto& api = engine_->api;
  if (engine_->started) {
    return engine_->languages;
  }
  const bool automatic = engine_->languages.empty();
  if (automatic) {
    engine_->languages = joinLanguages(preferredLanguages());
  }
  bool started = api.Init(nullptr, engine_->languages.c_str(), tesseract::OEM_LSTM_ONLY) == 0;
  if (automatic) {
    // A missing model drops out of the set; Init reports which ones the data folder holds.
    std::vector<std::string> available;
    api.GetAvailableLanguagesAsVector(&available);
    std::vector<std::string> installed;
    // Walking the preferred list rather than the available one keeps the order of preference. With
    // only "eng" and "jpn" present the result is "jpn+eng".
    for (const auto& language : preferredLanguages()) {
      if (std::find(available.begin(), available.end(), language) != available.end()) {
        installed.push_back(language);
      }
    }
    // The engine is restarted only when the set shrank. With none of the preferred models present,
    // no second Init is tried and the start fails below.
    if (joinLanguages(installed) != engine_->languages) {
      engine_->languages = joinLanguages(installed);
      api.End();
      started = !installed.empty() &&
                api.Init(nullptr, engine_->languages.c_str(), tesseract::OEM_LSTM_ONLY) == 0;
    }
  }
  if (!started) {
    api.End();
    throw SystemError(errorDomain, 2, "Text recognition models are missing");
  }
  // The engine's progress chatter would otherwise land on standard error.
  api.SetVariable("debug_file", "/dev/null");
  // Whole-page layout analysis (the library's own default reads the page as one block, which
  // runs side-by-side columns together).
  api.SetPageSegMode(tesseract::PSM_AUTO);
  engine_->started = true;
  return engine_->languages;
}

std::vector<std::string> TextRecognizer::recognizeLines(const std::filesystem::path& file,
                                                        const std::function<bool()>& shouldStop) {
  // Decoding comes first, so an unreadable image throws before the models are loaded.
  const RgbImage image = decodeImage(file);
  languagesInUse();
  auto& api = engine_->api;
  api.SetImage(image.bytes.data(), image.width, image.height, 3, image.width * 3);

  // Both the request and the monitor live on this stack frame, which lasts until Recognize
  // returns.
  StopRequest request{&shouldStop};
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = cancelRecognition;
  monitor.cancel_this = &request;
  if (api.Recognize(&monitor) != 0) {
    // Drops the image and partial results but keeps the models for the next call.
    api.Clear();
    throw SystemError(errorDomain, 3, "Text recognition stopped");
  }

  std::vector<std::string> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (it) {
    do {
      std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
      if (!text) {
        // In a do-while loop this still evaluates Next, so a line without text is skipped and the
        // walk goes on.
        continue;
      }
      std::string line(text.get());
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
      }
      if (!line.empty()) {
        lines.push_back(std::move(line));
      }
    } while (it->Next(tesseract::RIL_TEXTLINE));
  }
  // The iterator reads results held by the engine, so the lines are copied out before this.
  api.Clear();
  return lines;
}

}  // namespace brindlet
