/*
 * Lets a benchmark time image reads: calls go on to the inner pasteboard, and readImage also
 * stamps the clock before forwarding and again when the answer arrives. The second stamp is taken
 * before the caller's handler runs, so answered - asked leaves out the handler's own work.
 */
#pragma once

// A pasteboard that forwards to another and notes when an image read was asked and answered.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Pasteboard.h"

namespace brindlet::bench {

class TimedPasteboard final : public Pasteboard {
 public:
  using Clock = std::chrono::steady_clock;

  // Held by reference, so the inner pasteboard must outlive this one.
  explicit TimedPasteboard(Pasteboard& inner) : inner_(inner) {}
  void clearContents() override { inner_.clearContents(); }
  void writeText(const std::string& text) override { inner_.writeText(text); }
  void writePNG(std::vector<std::uint8_t> png) override { inner_.writePNG(std::move(png)); }
  void writeFileURL(const std::string& path) override { inner_.writeFileURL(path); }
  long changeCount() const override { return inner_.changeCount(); }
  bool hasOwner() const override { return inner_.hasOwner(); }
  PasteboardObservation observeChanges(std::function<void()> changed) override {
    return inner_.observeChanges(std::move(changed));
  }
  void readText(TextHandler done) override { inner_.readText(std::move(done)); }
  void readImage(ImageHandler done) override {
    asked = Clock::now();
    // The callback writes through this, so the object must still exist when the answer comes.
    inner_.readImage([this, done = std::move(done)](std::optional<PasteboardImage> image) {
      answered = Clock::now();
      done(std::move(image));
    });
  }
  // The latest read only: a new one overwrites them, and before the first they hold the clock's
  // epoch.
  Clock::time_point asked, answered;

 private:
  Pasteboard& inner_;
};

}  // namespace brindlet::bench
