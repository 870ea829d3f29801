#pragma once

// What the fan and pointer tracking read from the desktop: the pointer, the screens, the
// frontmost window and its application, and the clock. Real under X11 (X11Desktop), faked in unit
// tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationIdentity.h"
#include "Geometry.h"

namespace brindlet {

struct Screen {
  Rect frame;             // monitor geometry
  Rect visibleFrame;      // the monitor's work area (without panels and docks)
  std::string displayID;  // the monitor's index in the display, as decimal text
  double scaleFactor = 1;
  bool operator==(const Screen&) const = default;
};

// Keeps an observer installed; destroying it (or reset()) removes the observer.
class Observation {
 public:
  Observation() = default;
  explicit Observation(std::function<void()> end) : end_(std::move(end)) {}
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  Observation(Observation&& other) noexcept : end_(std::exchange(other.end_, {})) {}
  Observation& operator=(Observation&& other) noexcept {
    if (this != &other) {
      reset();
      end_ = std::exchange(other.end_, {});
    }
    return *this;
  }
  ~Observation() { reset(); }
  void reset() {
    if (auto end = std::exchange(end_, {})) {
      end();
    }
  }

 private:
  std::function<void()> end_;
};

// Callbacks run in the order they were added; one may remove itself or another while they run.
class ScreenObservers {
 public:
  [[nodiscard]] Observation add(std::function<void()> onChange) {
    const std::uint64_t id = nextId_++;
    entries_->emplace_back(id, std::move(onChange));
    return Observation([entries = std::weak_ptr<Entries>(entries_), id] {
      if (auto list = entries.lock()) {
        std::erase_if(*list, [id](const auto& entry) { return entry.first == id; });
      }
    });
  }
  void notify() {
    const Entries current = *entries_;
    for (const auto& [id, onChange] : current) {
      if (onChange) {
        onChange();
      }
    }
  }

 private:
  using Entries = std::vector<std::pair<std::uint64_t, std::function<void()>>>;
  std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
  std::uint64_t nextId_ = 1;
};

// Buttons as bits: 0 left, 1 right, 2 middle.
constexpr unsigned kLeftMouseButton = 1u << 0;

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The pointer position in the global space.
  virtual Point mouseLocation() = 0;
  virtual unsigned pressedMouseButtons() = 0;
  // Every monitor, in the display's order; the primary one (else the first).
  virtual std::vector<Screen> screens() = 0;
  virtual std::optional<Screen> mainScreen() = 0;
  // The active window of the frontmost application, when the window manager names one.
  virtual std::optional<unsigned long> activeWindow() = 0;
  // The application that owns the active window, when there is one.
  virtual std::optional<ApplicationIdentity> frontmostApplication() = 0;
  // Whether another application's active window fills the screen with this frame.
  virtual bool otherApplicationFillsScreen(const Rect& screenFrame) = 0;
  // Seconds of monotonic uptime.
  virtual double now() = 0;
  // Calls onChange after monitors were added, removed or resized, or a work area changed (a
  // panel reserving its space), once screens() reports the new geometry.
  [[nodiscard]] virtual Observation observeScreenChanges(std::function<void()> onChange) = 0;
};

}  // namespace brindlet
