#pragma once

// The pointer as a user moves it, for the launch benchmark's motion scenes: XTest motion (real
// motion, so every client's raw events see it), `rate` positions a second on a thread of its
// own, for a given time.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace brindlet::bench {

enum class PointerScene {
  // A circle of 150 pixels around the middle of the screen, one turn a second.
  midScreen,
  // The same circle with the left button held from the first position to the last.
  drag,
  // Back and forth along the screen's top, 4 pixels below it: inside the band where the edge
  // is watched closely, outside the 2 pixels where the fan would open.
  topBand,
};

inline std::string sceneName(PointerScene scene) {
  switch (scene) {
    case PointerScene::midScreen:
      return "pointer moving mid-screen";
    case PointerScene::drag:
      return "drag with a button held, mid-screen";
    case PointerScene::topBand:
      return "pointer moving in the band under the top edge";
  }
  return "";
}

class PointerScenePlayer {
 public:
  PointerScenePlayer(PointerScene scene, double rate, double seconds)
      : thread_([scene, rate, seconds] { play(scene, rate, seconds); }) {}
  PointerScenePlayer(const PointerScenePlayer&) = delete;
  PointerScenePlayer& operator=(const PointerScenePlayer&) = delete;
  ~PointerScenePlayer() { thread_.join(); }

 private:
  static void play(PointerScene scene, double rate, double seconds) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      return;
    }
    const int screen = DefaultScreen(display);
    const double width = DisplayWidth(display, screen);
    const double cx = width / 2;
    const double cy = DisplayHeight(display, screen) / 2.0;
    const auto position = [&](int step) {
      const double turn = double(step) / rate;  // one turn, or one sweep, a second
      if (scene == PointerScene::topBand) {
        const double sweep = turn - std::floor(turn);
        const double along = sweep < 0.5 ? sweep * 2 : (1 - sweep) * 2;
        return std::pair{int(cx - 300 + 600 * along), 4};
      }
      const double angle = 2 * M_PI * turn;
      return std::pair{int(cx + 150 * std::cos(angle)), int(cy + 150 * std::sin(angle))};
    };
    const auto [firstX, firstY] = position(0);
    XTestFakeMotionEvent(display, -1, firstX, firstY, CurrentTime);
    if (scene == PointerScene::drag) {
      XTestFakeButtonEvent(display, 1, True, CurrentTime);
    }
    XFlush(display);
    const auto start = std::chrono::steady_clock::now();
    const auto step = std::chrono::duration<double>(1.0 / rate);
    const int steps = static_cast<int>(rate * seconds);
    for (int i = 1; i < steps; ++i) {
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(step * i));
      const auto [x, y] = position(i);
      XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
      XFlush(display);
    }
    if (scene == PointerScene::drag) {
      XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    // Leaves the pointer mid-screen, away from the edges, for whatever comes next.
    XTestFakeMotionEvent(display, -1, int(cx), int(cy), CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
  }

  std::thread thread_;
};

}  // namespace brindlet::bench
