/*
 * Runs text recognition through an engine loaded from a shared module on first use. Each request
 * passes through engine(), which opens the module once, keeps the engine object and has it load
 * its models; the image is then flattened to plain RGB rows and handed over. Outcomes come back
 * from the module as enum values and are turned into SystemError exceptions on this side.
 */
#include "TextRecognizer.h"

#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>

#include "Image.h"
#include "ImagePixbuf.h"
#include "RecognitionEngine.h"
#include "SystemError.h"

namespace brindlet {
namespace {

constexpr const char* errorDomain = "Brindlet.OCR";

std::string joinLanguages(const std::vector<std::string>& languages) {
  std::string joined;
  for (const auto& language : languages) {
    joined += (joined.empty() ? "" : "+") + language;
  }
  return joined;
}

SystemError stopped() {
  return SystemError(errorDomain, 3, "Text recognition stopped");
}

// Opens the module and finds its entry point. The handle is never closed: the engine's
// libraries keep static state (and OpenMP its threads) for the life of the process.
NewRecognitionEngine openModule(const std::filesystem::path& module) {
  // RTLD_NOW makes a missing symbol fail here, where it can be reported, rather than in the middle
  // of a recognition. RTLD_LOCAL keeps the module's symbols from being used to resolve those of
  // libraries loaded later.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw SystemError(errorDomain, 2,
                      std::string("Text recognition is not installed: ") + (why ? why : ""));
  }
  auto entry = reinterpret_cast<NewRecognitionEngine>(dlsym(handle, kNewRecognitionEngineSymbol));
  if (entry == nullptr) {
    throw SystemError(errorDomain, 2, "Text recognition module has no engine");
  }
  return entry;
}

// RGB rows with any transparency laid over white, as a page would show it.
struct RgbImage {
  std::vector<unsigned char> bytes;
  RgbPixels pixels;
};

// Accepts 8-bit RGB pixbufs only, with or without alpha, and writes tightly packed rows of width *
// 3 bytes.
RgbImage rgbRows(const Image& image) {
  GdkPixbuf* pixbuf = ImagePixbufAccess::pixbuf(image);
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    throw SystemError(errorDomain, 1, "err.invalidImage");
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
  RgbImage rgb;
  // The cast comes first so that the whole product is computed in size_t and cannot overflow int.
  rgb.bytes.resize(static_cast<std::size_t>(width) * height * 3);
  unsigned char* out = rgb.bytes.data();
  for (int y = 0; y < height; ++y) {
    // Source rows may be padded, so each one is found by its stride, not by width times channels.
    const guchar* row = source + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guchar* pixel = row + x * channels;
      // Without alpha a pixel counts as opaque, and the blend below returns its colour unchanged.
      // Adding 127 rounds to nearest: black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127.
      const unsigned a = alpha ? pixel[3] : 255;
      for (int c = 0; c < 3; ++c) {
        *out++ = static_cast<unsigned char>((pixel[c] * a + 255 * (255 - a) + 127) / 255);
      }
    }
  }
  // The view points into the vector's own buffer, so it is valid only while that vector lives and
  // is not resized.
  rgb.pixels = {rgb.bytes.data(), width, height, width * 3};
  return rgb;
}

}  // namespace

const std::vector<std::string>& TextRecognizer::preferredLanguages() {
  static const std::vector<std::string> languages{"chi_sim", "chi_tra", "jpn", "kor", "eng", "spa"};
  return languages;
}

std::filesystem::path TextRecognizer::defaultModule() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, the bare file name is left, which dlopen looks up on the library
  // search path.
  return (error ? std::filesystem::path() : executable.parent_path()) / "brindlet-recognition.so";
}

TextRecognizer::TextRecognizer(std::vector<std::string> languages, std::filesystem::path module)
    : languages_(std::move(languages)), module_(std::move(module)) {}

// Defined here because unique_ptr needs the complete RecognitionEngine type to delete it.
TextRecognizer::~TextRecognizer() = default;

// Returns a started engine or throws. The object is kept even when start() stops or fails, so a
// later call tries the models again without reopening the module.
RecognitionEngine& TextRecognizer::engine(const std::function<bool()>& shouldStop) {
  if (!engine_) {
    // An empty list means the preferred languages, and only then may the engine drop models that
    // are not installed; languages named by the caller are all required.
    const bool automatic = languages_.empty();
    const NewRecognitionEngine make = openModule(module_);
    engine_.reset(
        make(joinLanguages(automatic ? preferredLanguages() : languages_).c_str(), automatic));
    if (!engine_) {
      throw SystemError(errorDomain, 2, "Text recognition could not start");
    }
  }
  // Called on every request; once the models are loaded, start() returns done at once.
  switch (engine_->start(shouldStop)) {
    case RecognitionEngine::Outcome::done:
      return *engine_;
    case RecognitionEngine::Outcome::stopped:
      throw stopped();
    case RecognitionEngine::Outcome::failed:
      break;
  }
  throw SystemError(errorDomain, 2, "Text recognition models are missing");
}

std::string TextRecognizer::languagesInUse(const std::function<bool()>& shouldStop) {
  return engine(shouldStop).languages();
}

std::vector<std::string> TextRecognizer::recognizeLines(const Image& image,
                                                        const std::function<bool()>& shouldStop) {
  RecognitionEngine& started = engine(shouldStop);
  // Must stay alive through the call below, since the engine is given a pointer into its buffer.
  const RgbImage rgb = rgbRows(image);
  std::vector<std::string> lines;
  switch (started.recognizeLines(rgb.pixels, shouldStop, lines)) {
    case RecognitionEngine::Outcome::done:
      return lines;
    case RecognitionEngine::Outcome::stopped:
      throw stopped();
    case RecognitionEngine::Outcome::failed:
      break;
  }
  throw SystemError(errorDomain, 3, "Text recognition failed");
}

}  // namespace brindlet
