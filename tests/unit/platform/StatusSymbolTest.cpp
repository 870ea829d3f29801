// The status symbol as a function of its inputs: the ink it is drawn in (the tray's, else the
// theme's; for a panel we cannot see, the desktop's colour scheme or an outline), the dimming and
// the pinned dot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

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

TEST(StatusSymbolTest, TheDesktopsPublishedSchemeDecidesAndALightThemeSaysNothing) {
  const struct {
    std::optional<std::uint32_t> appearance;
    bool themeDark;
    ColorScheme scheme;
  } cases[] = {
      {1, false, ColorScheme::dark},    {2, false, ColorScheme::light},
      {2, true, ColorScheme::light},    {1, true, ColorScheme::dark},
      {0, true, ColorScheme::dark},     {std::nullopt, true, ColorScheme::dark},
      {0, false, ColorScheme::unknown}, {std::nullopt, false, ColorScheme::unknown},
      {7, false, ColorScheme::unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colorSchemeOf(c.appearance, c.themeDark), c.scheme)
        << (c.appearance ? int(*c.appearance) : -1) << " " << c.themeDark;
  }
  const Ink black{0, 0, 0};
  const Ink white{1, 1, 1};
  EXPECT_EQ(panelSymbolInks(ColorScheme::dark), (SymbolInks{white, std::nullopt}));
  EXPECT_EQ(panelSymbolInks(ColorScheme::light), (SymbolInks{black, std::nullopt}));
  EXPECT_EQ(panelSymbolInks(ColorScheme::unknown), (SymbolInks{black, white}));
}

double luminance(double red, double green, double blue) {
  const auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

// Pixels of the symbol laid over a grey panel that contrast with it by at least 3:1.
int readablePixels(const Bitmap& symbol, double panel) {
  const double panelLuminance = luminance(panel, panel, panel);
  int readable = 0;
  for (int y = 0; y < symbol.height; ++y) {
    for (int x = 0; x < symbol.width; ++x) {
      const Bitmap::Colour c = symbol.at(x, y);
      const auto over = [&](double channel) { return c.alpha * channel + (1 - c.alpha) * panel; };
      const double shown = luminance(over(c.red), over(c.green), over(c.blue));
      const double ratio =
          (std::max(shown, panelLuminance) + 0.05) / (std::min(shown, panelLuminance) + 0.05);
      readable += ratio >= 3 ? 1 : 0;
    }
  }
  return readable;
}

// Without a published scheme the host's panel may be of any shade: the outlined symbol shows at
// least as much readable shape on white, on the greys of dark panels and on black as a one-ink
// symbol shows on a panel that suits it, and the outline lies around the strokes, not over them.
TEST(StatusSymbolTest, TheOutlinedSymbolReadsOnLightAndDarkPanelsAlike) {
  const SymbolInks outlined = panelSymbolInks(ColorScheme::unknown);
  for (const int size : {16, 22, 24, 32, 48}) {
    for (const bool pinned : {false, true}) {
      const Bitmap plain = drawStatusSymbol(size, pinned, 1.0, outlined.ink);
      const Bitmap symbol = drawStatusSymbol(size, pinned, 1.0, outlined);
      int strokes = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          if (plain.at(x, y).alpha > 0.9) {
            ++strokes;
            EXPECT_LT(symbol.at(x, y).red, 0.1)
                << "the outline covers the ink at " << x << "," << y << " of " << size;
          }
        }
      }
      for (const double panel : {1.0, 83 / 255.0, 42 / 255.0, 0.0}) {
        EXPECT_GE(readablePixels(symbol, panel), strokes)
            << "size " << size << (pinned ? " pinned" : "") << " on grey " << panel * 255;
      }
    }
  }
}

TEST(StatusSymbolTest, TheOutlinedSymbolKeepsTheDimmingAndTheDot) {
  const SymbolInks outlined = panelSymbolInks(ColorScheme::unknown);
  for (const int size : {16, 24, 48}) {
    const Bitmap dimmed = drawStatusSymbol(size, false, 0.45, outlined);
    int maxAlpha = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        maxAlpha = std::max(maxAlpha, int(std::lround(dimmed.at(x, y).alpha * 255)));
      }
    }
    EXPECT_NEAR(maxAlpha, 0.45 * 255, 1) << size;
    // The dot's centre is ink, and nothing there without the pin.
    const Bitmap pinned = drawStatusSymbol(size, true, 1.0, outlined);
    const Bitmap unpinned = drawStatusSymbol(size, false, 1.0, outlined);
    EXPECT_GT(pinned.at(size - 3, size - 2).alpha, 0.9) << size;
    EXPECT_LT(pinned.at(size - 3, size - 2).red, 0.1) << size;
    EXPECT_LT(unpinned.at(size - 3, size - 2).alpha, 0.1) << size;
  }
}

}  // namespace
}  // namespace brindlet
