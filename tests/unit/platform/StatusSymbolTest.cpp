// The status symbol as a function of its inputs: the ink it is drawn in (the tray's, else the
// theme's), the dimming and the pinned dot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "StatusSymbol.h"

namespace brindlet {
namespace {

TEST(StatusSymbolTest, ThePublishedForegroundFirstThenWhatIsBehindTheIconThenTheTheme) {
  const Ink published{0.9, 0.8, 0.7};
  const Ink black{0, 0, 0};
  const Ink white{1, 1, 1};
  const Ink panelBlack{0, 0, 0};
  EXPECT_EQ(templateInk(published, panelBlack, false), published);
  EXPECT_EQ(templateInk(published, std::nullopt, true), published);
  // A light theme's black ink never lands on a dark panel that publishes nothing.
  EXPECT_EQ(templateInk(std::nullopt, panelBlack, false), white);
  EXPECT_EQ(templateInk(std::nullopt, Ink{0.96, 0.96, 0.96}, true), black);
  EXPECT_EQ(templateInk(std::nullopt, std::nullopt, false), black);
  EXPECT_EQ(templateInk(std::nullopt, std::nullopt, true), white);
}

TEST(StatusSymbolTest, TheInkAgainstABackgroundIsWhicheverContrastsMore) {
  const Ink black{0, 0, 0};
  const Ink white{1, 1, 1};
  const struct {
    Ink background;
    Ink ink;
  } cases[] = {
      {{0, 0, 0}, white},           // tint2's default panel
      {{0.2, 0.2, 0.2}, white},     // a dark grey panel (trayer)
      {{0.4, 0.4, 0.4}, white},     // mid grey: white still reads better
      {{0.6, 0.6, 0.6}, black},     // light grey
      {{0.96, 0.96, 0.96}, black},  // a light panel
      {{0, 0, 0.8}, white},         // saturated blue
      {{1, 1, 0}, black},           // yellow is light
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inkAgainst(c.background), c.ink)
        << c.background.red << " " << c.background.green << " " << c.background.blue;
  }
}

// Strongest alpha, and whether every visible pixel carries the ink.
struct Drawn {
  int maxAlpha = 0;
  bool oneInk = true;
  bool markedCorner = false;
};

Drawn inspect(const Bitmap& symbol, const Ink& ink) {
  Drawn drawn;
  for (int y = 0; y < symbol.height; ++y) {
    for (int x = 0; x < symbol.width; ++x) {
      const Bitmap::Colour c = symbol.at(x, y);
      drawn.maxAlpha = std::max(drawn.maxAlpha, int(std::lround(c.alpha * 255)));
      if (c.alpha >= 0.25 &&
          (std::abs(c.red - ink.red) > 0.02 || std::abs(c.green - ink.green) > 0.02 ||
           std::abs(c.blue - ink.blue) > 0.02)) {
        drawn.oneInk = false;
      }
      if (x >= symbol.width - 4 && y >= symbol.height - 3 && c.alpha > 0.5) {
        drawn.markedCorner = true;
      }
    }
  }
  return drawn;
}

TEST(StatusSymbolTest, OneInkAtTheAlphaWithTheDotOnlyWhenPinned) {
  const Ink light{0.93, 0.93, 0.93};
  for (int size : {16, 22, 32}) {
    const Drawn full = inspect(drawStatusSymbol(size, false, 1.0, light), light);
    EXPECT_EQ(full.maxAlpha, 255) << size;
    EXPECT_TRUE(full.oneInk) << size;
    EXPECT_FALSE(full.markedCorner) << size;

    const Drawn dimmed = inspect(drawStatusSymbol(size, true, 0.45, light), light);
    EXPECT_NEAR(dimmed.maxAlpha, 0.45 * 255, 1) << size;
    EXPECT_TRUE(dimmed.oneInk) << size;
    EXPECT_FALSE(dimmed.markedCorner) << "dimmed, the dot is dimmed too";

    const Drawn pinned = inspect(drawStatusSymbol(size, true, 1.0, light), light);
    EXPECT_TRUE(pinned.markedCorner) << size;
    EXPECT_TRUE(pinned.oneInk) << size;
  }
}

}  // namespace
}  // namespace brindlet
