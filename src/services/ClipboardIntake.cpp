#include "ClipboardIntake.h"

#include <ctime>
#include <future>

#include "Image.h"
#include "ImageLimits.h"
#include "PngPassThrough.h"
#include "SessionStore.h"
#include "TextRules.h"

namespace brindlet {
namespace {

constexpr const char* kOwnApplicationName = "Brindlet";

std::string_view asText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The note's picture with its size and thumbnail, without its title; nothing when the bytes
// are no picture we take. A whole PNG within the budget is kept as it came (see
// PngPassThrough.h); anything else is decoded and encoded again as PNG. With `prepare`, the
// note's file comes written and the payload holds no bytes; a kept PNG's bytes are then left
// for the caller to let go once the note is on its way (freeing them takes a while).
std::optional<ClipboardIntake::Payload> notePicture(std::vector<std::uint8_t>& bytes,
                                                    const ClipboardIntake::NotePreparer& prepare) {
  ClipboardIntake::Payload payload;
  if (pngEndsWithIEND(bytes)) {
    // The file is written while the picture is checked: a picture that fails the check takes
    // its file with it.
    std::future<std::shared_ptr<PreparedPNG>> file;
    if (prepare) {
      file = std::async(std::launch::async | std::launch::deferred,
                        [&prepare, &bytes] { return prepare(asText(bytes)); });
    }
    auto checked = checkPngAsItCame(bytes, kThumbnailMaxEdge);
    payload.prepared = file.valid() ? file.get() : nullptr;
    if (checked.verdict != PngPassThrough::Verdict::keep) {
      return std::nullopt;
    }
    payload.width = checked.width;
    payload.height = checked.height;
    payload.thumbnailDataURI = std::move(checked.thumbnailDataURI);
    if (!payload.prepared) {
      payload.pngData = std::move(bytes);
    }
    return payload;
  }
  auto image = Image::decode(bytes);
  bytes = {};  // the decoded picture and its PNG come next: not three copies at once
  if (!image) {
    return std::nullopt;
  }
  auto png = image->pngData();
  if (!png) {
    return std::nullopt;
  }
  payload.width = image->width();
  payload.height = image->height();
  payload.thumbnailDataURI = ClipboardIntake::encodeThumbnailDataURI(*image, kThumbnailMaxEdge);
  image.reset();  // the decoded picture is the largest thing here
  if (prepare) {
    payload.prepared = prepare(asText(*png));
  }
  if (!payload.prepared) {
    payload.pngData = std::move(*png);
  }
  return payload;
}

std::string hoursAndMinutes(std::chrono::system_clock::time_point date) {
  std::time_t time = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  localtime_r(&time, &local);
  char text[8];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

}  // namespace

ClipboardIntake::ClipboardIntake(Pasteboard& clipboard, Callbacks callbacks,
                                 FrontmostSource frontmost)
    : clipboard_(clipboard), callbacks_(std::move(callbacks)), frontmost_(std::move(frontmost)) {}

ClipboardIntake::~ClipboardIntake() = default;

void ClipboardIntake::start() {
  if (running_) {
    return;
  }
  running_ = true;
  ++generation_;
  clipboardCount_ = clipboard_.changeCount();
  changes_ = clipboard_.observeChanges([this] { check(); });
}

void ClipboardIntake::stop() {
  running_ = false;
  ++generation_;
  changes_ = {};
}

void ClipboardIntake::check() {
  if (!running_) {
    return;
  }
  long count = clipboard_.changeCount();
  if (count == clipboardCount_) {
    return;
  }
  // Marked as seen first: a change is looked at once, even when it yields nothing.
  clipboardCount_ = count;
  // Its owner quit: nothing to read. A read now would be answered by whoever copies next, and
  // that copy's own change would read it again: one copy, two notes.
  if (!clipboard_.hasOwner()) {
    return;
  }
  auto frontmost = frontmost_ ? frontmost_() : std::nullopt;
  clipboard_.readImage([this, alive = std::weak_ptr<int>(alive_), generation = generation_,
                        frontmost](std::optional<PasteboardImage> image) {
    if (!alive.lock() || !image) {
      return;
    }
    imageRead(generation, std::move(image->bytes), frontmost);
  });
}

void ClipboardIntake::imageRead(std::uint64_t generation, std::vector<std::uint8_t> bytes,
                                std::optional<ApplicationIdentity> frontmost) {
  if (!running_ || generation != generation_ || bytes.empty() || bytes.size() > kMaxImageBytes) {
    return;
  }
  // The worker gets only values; it touches nothing of the intake.
  worker_.async([this, alive = std::weak_ptr<int>(alive_), generation, bytes = std::move(bytes),
                 frontmost = std::move(frontmost), prepare = callbacks_.prepareNote]() mutable {
    auto payload = notePicture(bytes, prepare);
    // Let go of the copy here, before the main thread takes the note: unmapping a large one
    // holds the process's memory map, and the arrival's turn would wait on it.
    std::vector<std::uint8_t>().swap(bytes);
    if (!payload) {
      return;
    }
    auto name = frontmost ? applicationName(*frontmost) : std::nullopt;
    payload->title =
        formatImageTitle(name, payload->width, payload->height, std::chrono::system_clock::now());
    worker_.postToMain([this, alive, generation, payload = std::move(*payload)]() mutable {
      if (alive.lock()) {
        deliver(generation, std::move(payload));
      }
    });
  });
}

void ClipboardIntake::deliver(std::uint64_t generation, Payload payload) {
  if (!running_ || generation != generation_ || !callbacks_.onImage) {
    return;
  }
  callbacks_.onImage(std::move(payload));
}

std::string ClipboardIntake::encodeThumbnailDataURI(const Image& image, int maxEdge) {
  return image.thumbnailDataURI(maxEdge);
}

std::string ClipboardIntake::formatImageTitle(const std::optional<std::string>& appName, int width,
                                              int height,
                                              std::chrono::system_clock::time_point date) {
  std::string time = hoursAndMinutes(date);
  std::string name = appName ? trimWhitespaceAndNewlines(*appName) : std::string();
  if (!name.empty() && name != kOwnApplicationName) {
    return name + " · " + time;
  }
  if (width < 1 || height < 1) {
    return "PNG · " + time;
  }
  return std::to_string(width) + "×" + std::to_string(height) + " · " + time;
}

}  // namespace brindlet
