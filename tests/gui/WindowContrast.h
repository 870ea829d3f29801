#pragma once

// How readable a window's text is on any desktop: the window's own pixels, with their alpha, laid
// over a white and over a black desktop as a compositor without blur would show them, and the
// contrast ratio (WCAG 2) between a text's ink and the background around it.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "WindowPixels.h"

namespace brindlet::testing {

// A window's pixels as the X server holds them: premultiplied, alpha 1 for a 24-bit window.
struct WindowImage {
  struct Pixel {
    double red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const Pixel&) const = default;
  };
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;

  const Pixel& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

inline std::optional<WindowImage> windowImage(Display* display, Window window) {
  const auto read = viewableWindowPixels(display, window);
  if (!read) {
    return std::nullopt;
  }
  XImage* image = read->image.get();
  const unsigned long alphaMask =
      read->depth == 32 ? ~(image->red_mask | image->green_mask | image->blue_mask) & 0xffffffff
                        : 0;
  WindowImage result{image->width, image->height, {}};
  result.pixels.reserve(std::size_t(image->width) * image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      result.pixels.push_back({channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                               channel(pixel, image->blue_mask),
                               alphaMask != 0 ? channel(pixel, alphaMask) : 1.0});
    }
  }
  return result;
}

// WCAG relative luminance of an sRGB colour.
inline double relativeLuminance(double red, double green, double blue) {
  const auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

inline double contrastRatio(double luminance1, double luminance2) {
  return (std::max(luminance1, luminance2) + 0.05) / (std::min(luminance1, luminance2) + 0.05);
}

// Luminance of a pixel laid over a grey desktop (0 black, 1 white).
inline double luminanceOver(const WindowImage::Pixel& pixel, double desktop) {
  const double behind = (1 - pixel.alpha) * desktop;
  return relativeLuminance(std::min(1.0, pixel.red + behind), std::min(1.0, pixel.green + behind),
                           std::min(1.0, pixel.blue + behind));
}

// The contrast of the text drawn in a box of the window: its background is the commonest
// luminance there, its ink the luminance furthest from that.
inline double textContrast(const WindowImage& image, int x0, int y0, int x1, int y1,
                           double desktop) {
  x0 = std::clamp(x0, 0, image.width);
  x1 = std::clamp(x1, 0, image.width);
  y0 = std::clamp(y0, 0, image.height);
  y1 = std::clamp(y1, 0, image.height);
  std::vector<double> values;
  std::array<int, 256> histogram{};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double value = luminanceOver(image.at(x, y), desktop);
      values.push_back(value);
      ++histogram[std::size_t(std::lround(value * 255))];
    }
  }
  if (values.empty()) {
    return 0;
  }
  const auto commonest = std::max_element(histogram.begin(), histogram.end());
  const double background = double(commonest - histogram.begin()) / 255;
  double best = 1;
  for (double value : values) {
    best = std::max(best, contrastRatio(value, background));
  }
  return best;
}

// A box of the window in its own pixels (top-left origin, end exclusive).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

inline PixelBox pixelBox(const nlohmann::json& box) {
  return {box["x0"].get<int>(), box["y0"].get<int>(), box["x1"].get<int>(), box["y1"].get<int>()};
}

// How many pixels of `area`, outside the `holes`, stand out from the commonest luminance there by
// more than `tolerance` (0 to 1) over the desktop: what shows through a surface meant to be plain.
inline int strayPixels(const WindowImage& image, const PixelBox& area,
                       const std::vector<PixelBox>& holes, double desktop,
                       double tolerance = 2.0 / 255) {
  std::vector<double> values;
  std::array<int, 256> histogram{};
  for (int y = std::max(0, area.y0); y < std::min(image.height, area.y1); ++y) {
    for (int x = std::max(0, area.x0); x < std::min(image.width, area.x1); ++x) {
      if (std::any_of(holes.begin(), holes.end(),
                      [x, y](const PixelBox& hole) { return hole.holds(x, y); })) {
        continue;
      }
      const double value = luminanceOver(image.at(x, y), desktop);
      values.push_back(value);
      ++histogram[std::size_t(std::lround(value * 255))];
    }
  }
  const auto commonest = std::max_element(histogram.begin(), histogram.end());
  const double plain = double(commonest - histogram.begin()) / 255;
  return int(std::count_if(values.begin(), values.end(), [&](double value) {
    return std::abs(value - plain) > tolerance + 0.5 / 255;
  }));
}

// The boxes (CSS pixels of the page, which fill the window) of every visible text under the
// elements matching `scope`, clipped by the boxes that clip it; a select box counts as text,
// without its arrow.
inline std::string textBoxesScript(const std::string& scope) {
  return R"((() => {
    const boxes = [];
    const visible = (el) => {
      for (let a = el; a; a = a.parentElement) {
        const s = getComputedStyle(a);
        if (s.display === 'none' || s.visibility === 'hidden' || Number(s.opacity) === 0) return false;
      }
      return true;
    };
    const clip = (el, r) => {
      let box = { l: r.left, t: r.top, r: r.right, b: r.bottom };
      // The root's and the body's overflow clip the viewport, which is clipped below.
      for (let a = el; a && a !== document.body; a = a.parentElement) {
        if (getComputedStyle(a).overflow !== 'visible') {
          const c = a.getBoundingClientRect();
          box = { l: Math.max(box.l, c.left), t: Math.max(box.t, c.top),
                  r: Math.min(box.r, c.right), b: Math.min(box.b, c.bottom) };
        }
      }
      box.l = Math.max(box.l, 0); box.t = Math.max(box.t, 0);
      box.r = Math.min(box.r, innerWidth); box.b = Math.min(box.b, innerHeight);
      return box;
    };
    const add = (text, el, r) => {
      const b = clip(el, r);
      if (b.r - b.l >= 4 && b.b - b.t >= 6) {
        boxes.push({ text: text.slice(0, 40), x0: Math.floor(b.l), y0: Math.floor(b.t),
                     x1: Math.ceil(b.r), y1: Math.ceil(b.b) });
      }
    };
    for (const root of document.querySelectorAll(')" +
         scope + R"(')) {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const el = n.parentElement;
        if (!n.textContent.trim() || el.closest('select') || !visible(el)) continue;
        const range = document.createRange();
        range.selectNodeContents(n);
        for (const r of range.getClientRects()) add(n.textContent.trim(), el, r);
      }
      for (const s of root.querySelectorAll('select')) {
        if (!visible(s)) continue;
        const r = s.getBoundingClientRect();
        add('select ' + s.value, s, { left: r.left + 3, top: r.top + 3, right: r.right - 24,
                                      bottom: r.bottom - 3 });
      }
    }
    return boxes;
  })())";
}

// Every text box whose contrast over a white or a black desktop falls below `least`, described.
inline std::vector<std::string> unreadableTexts(const WindowImage& image,
                                                const nlohmann::json& boxes, double least) {
  std::vector<std::string> faults;
  for (const auto& box : boxes) {
    for (const auto& [desktop, name] : {std::pair{1.0, "white"}, std::pair{0.0, "black"}}) {
      const PixelBox at = pixelBox(box);
      const double ratio = textContrast(image, at.x0, at.y0, at.x1, at.y1, desktop);
      if (ratio < least) {
        faults.push_back("\"" + box["text"].get<std::string>() + "\" over " + name + ": " +
                         std::to_string(ratio) + ":1");
      }
    }
  }
  return faults;
}

}  // namespace brindlet::testing
