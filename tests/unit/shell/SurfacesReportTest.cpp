/*
 * Feeds JSON lists of card geometry to readSurfaces and checks the two lists that come back: hit
 * areas, which keep the reported centre and size, and blurs, whose frame is a rectangle given by
 * its corner. The card helper builds an entry, with and without alter one field of it, and the
 * fixture's context supplies the notes, panel size and appearance an entry is judged against. A
 * table of single entries then shows which are dropped, which give a hit area alone and which give
 * both.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "SurfaceReport.h"

namespace brindlet::fan {
namespace {

using Json = nlohmann::json;

InboxItem textNote(const std::string& id) {
  InboxItem item;
  item.id = id;
  item.text = "hello";
  return item;
}

// Text stays unset, which is what sets this note apart from textNote; the corner radius test
// relies on it.
InboxItem imageNote(const std::string& id) {
  InboxItem item;
  item.id = id;
  return item;
}

// x and y are the card's centre, with y counted down from the top, and angle is in degrees.
Json card(const std::string& id, double x, double y, double width, double height, double angle = 0,
          double opacity = 1) {
  return Json{{"id", id},          {"x", x},           {"y", y},
              {"width", width},    {"height", height}, {"angle", angle},
              {"opacity", opacity}};
}

class SurfacesReport : public ::testing::Test {
 protected:
  std::vector<InboxItem> notes{textNote("t1"), imageNote("i1")};

  // Reads notes at the call, so a test that needs other notes must change them first.
  SurfaceContext context(const std::string& appearance = "glass") const {
    SurfaceContext result;
    result.notes = notes;
    result.expanded = true;
    result.panelSize = {1440, 360};
    result.contentHeight = 360;
    result.appearance = appearance;
    return result;
  }
};

TEST_F(SurfacesReport, OnlyTheFirstTwelveEntriesCount) {
  notes.clear();
  Json list = Json::array();
  for (int index = 0; index < 13; ++index) {
    notes.push_back(textNote("n" + std::to_string(index)));
    list.push_back(card("n" + std::to_string(index), 100 + index * 20, 100, 150, 116));
  }
  const auto report = readSurfaces(list, context());
  ASSERT_EQ(report.hitAreas.size(), 12u);
  ASSERT_EQ(report.blurs.size(), 12u);
  EXPECT_EQ(report.blurs.back().id, "n11");
  // The thirteenth entry, n12, is the one left out, so the last centre is that of n11: 100 + 11 *
  // 20 = 320.
  EXPECT_EQ(report.hitAreas.back().centre.x, 100 + 11 * 20);

  // Entries that fail still use up places among the twelve.
  Json skipped = Json::array();
  for (int index = 0; index < 12; ++index) {
    skipped.push_back(Json{{"id", 5}});
  }
  // The only valid card stands thirteenth, so an empty result shows that the twelve bad ids were
  // counted.
  skipped.push_back(card("n0", 100, 100, 150, 116));
  EXPECT_TRUE(readSurfaces(skipped, context()).hitAreas.empty());
}

TEST_F(SurfacesReport, PlacesBlursInBottomLeftCoordinates) {
  const auto report =
      readSurfaces(Json::array({card("t1", 200, 100, 150, 116, 10, 0.8)}), context());
  ASSERT_EQ(report.hitAreas.size(), 1u);
  EXPECT_EQ(report.hitAreas[0].centre, (Point{200, 100}));
  EXPECT_EQ(report.hitAreas[0].size, (Size{150, 116}));
  // Hit areas carry the angle in radians and keep its sign.
  EXPECT_DOUBLE_EQ(report.hitAreas[0].angle, 10 * std::numbers::pi / 180);
  ASSERT_EQ(report.blurs.size(), 1u);
  const auto& blur = report.blurs[0];
  EXPECT_EQ(blur.id, "t1");
  // The left edge is 200 - 150 / 2 = 125. The lower edge is 360 - 100 - 58 = 202, where 58 is half
  // the card's height and the subtraction from 360 turns a distance from the top into one from the
  // bottom.
  EXPECT_EQ(blur.frame, (Rect{125, 360 - 100 - 58, 150, 116}));
  // Turning the y axis over reverses the sense of rotation, hence the changed sign.
  EXPECT_EQ(blur.rotationDegrees, -10);
  EXPECT_DOUBLE_EQ(blur.cornerRadius, 12);
  EXPECT_DOUBLE_EQ(blur.alpha, 0.8);
  EXPECT_FALSE(blur.dark);
}

TEST_F(SurfacesReport, AppearanceDecidesBlurs) {
  const Json list = Json::array({card("t1", 200, 100, 150, 116)});
  // Paper cards can still be hit although they get no blur. Graphite gives a dark blur, where the
  // default glass gives one that is not dark.
  const auto paper = readSurfaces(list, context("paper"));
  EXPECT_EQ(paper.hitAreas.size(), 1u);
  EXPECT_TRUE(paper.blurs.empty());
  const auto graphite = readSurfaces(list, context("graphite"));
  ASSERT_EQ(graphite.blurs.size(), 1u);
  EXPECT_TRUE(graphite.blurs[0].dark);
}

TEST_F(SurfacesReport, CornerRadiusScalesWithTheCardKind) {
  notes.push_back(imageNote("i2"));
  const auto report =
      readSurfaces(Json::array({card("t1", 200, 100, 300, 116), card("i1", 600, 100, 320, 116),
                                card("i2", 900, 100, 160, 116)}),
                   context());
  ASSERT_EQ(report.blurs.size(), 3u);
  // The radius grows with the width, from a base width for each kind: 12 * 300 / 150 = 24 for the
  // text note, 12 * 320 / 160 = 24 for the wide image, and 12 for the image at its base width of
  // 160.
  EXPECT_DOUBLE_EQ(report.blurs[0].cornerRadius, 24);
  EXPECT_DOUBLE_EQ(report.blurs[1].cornerRadius, 24);
  EXPECT_DOUBLE_EQ(report.blurs[2].cornerRadius, 12);
}

TEST_F(SurfacesReport, FaintCardsKeepTheirBlurButLetClicksThrough) {
  // An opacity of 0.005 is too faint for a hit area but is kept as the blur's alpha, while 1.7 is
  // cut down to 1 and can still be hit.
  const auto report = readSurfaces(Json::array({card("t1", 200, 100, 150, 116, 0, 0.005),
                                                card("i1", 500, 100, 160, 116, 0, 1.7)}),
                                   context());
  ASSERT_EQ(report.hitAreas.size(), 1u);
  EXPECT_EQ(report.hitAreas[0].centre.x, 500);
  ASSERT_EQ(report.blurs.size(), 2u);
  EXPECT_DOUBLE_EQ(report.blurs[0].alpha, 0.005);
  EXPECT_DOUBLE_EQ(report.blurs[1].alpha, 1);
}

TEST_F(SurfacesReport, ANoteReportedTwiceKeepsOneBlurAtItsLastPlace) {
  const auto report = readSurfaces(
      Json::array({card("t1", 200, 100, 150, 116), card("t1", 400, 100, 150, 116)}), context());
  EXPECT_EQ(report.hitAreas.size(), 2u);
  ASSERT_EQ(report.blurs.size(), 1u);
  // This is the left edge of the second report, 400 - 150 / 2 = 325. Hit areas are not merged by
  // id, so both of them remain.
  EXPECT_EQ(report.blurs[0].frame.x, 325);
}

TEST_F(SurfacesReport, NotAListGivesNothing) {
  const auto report = readSurfaces(Json::object(), context());
  EXPECT_TRUE(report.hitAreas.empty());
  EXPECT_TRUE(report.blurs.empty());
}

// One entry, the context flags it is read under, and whether it should give a hit area and a blur.
struct EntryCase {
  // Becomes the test's name, so it must be unique and made of letters, digits and underscores.
  const char* label;
  Json entry;
  bool previewing;
  bool composing;
  bool expanded;
  bool hit;
  bool blur;
};

// Takes WithParamInterface rather than TestWithParam, because the fixture already derives from
// Test and a second Test base would make its members ambiguous.
class SurfaceEntries : public SurfacesReport, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SurfaceEntries, AreCheckedOneByOne) {
  const auto& c = GetParam();
  auto ctx = context();
  ctx.previewing = c.previewing;
  ctx.composing = c.composing;
  ctx.expanded = c.expanded;
  const auto report = readSurfaces(Json::array({c.entry}), ctx);
  EXPECT_EQ(report.hitAreas.size(), c.hit ? 1u : 0u);
  EXPECT_EQ(report.blurs.size(), c.blur ? 1u : 0u);
}

// The entry is taken by value here and in the next helper, so the shared kCard stays as it is.
Json without(Json entry, const char* key) {
  entry.erase(key);
  return entry;
}

Json with(Json entry, const char* key, Json value) {
  entry[key] = std::move(value);
  return entry;
}

// Passes every check under an id from the fixture's notes, so a row that alters one field fails
// because of that field.
const Json kCard = card("t1", 200, 100, 150, 116);

// The size limits are inclusive: a width of 800 and a height of 360 pass, half a unit more does
// not, and neither does zero or less. Types are strict, so the text "10" as an angle or true as an
// opacity drops the entry. The reserved ids that begin with two underscores never give a blur
// here, and the preview and composer ones give a hit area only while their flag is set.
INSTANTIATE_TEST_SUITE_P(
    Validation, SurfaceEntries,
    ::testing::Values(
        EntryCase{"plain", kCard, false, false, true, true, true},
        EntryCase{"width800", with(kCard, "width", 800), false, false, true, true, true},
        EntryCase{"width800_5", with(kCard, "width", 800.5), false, false, true, false, false},
        EntryCase{"width0", with(kCard, "width", 0), false, false, true, false, false},
        EntryCase{"height360", with(kCard, "height", 360), false, false, true, true, true},
        EntryCase{"height360_5", with(kCard, "height", 360.5), false, false, true, false, false},
        EntryCase{"negativeHeight", with(kCard, "height", -5), false, false, true, false, false},
        EntryCase{"noAngle", without(kCard, "angle"), false, false, true, false, false},
        EntryCase{"textAngle", with(kCard, "angle", "10"), false, false, true, false, false},
        EntryCase{"boolOpacity", with(kCard, "opacity", true), false, false, true, false, false},
        EntryCase{"nullX", with(kCard, "x", nullptr), false, false, true, false, false},
        EntryCase{"infiniteY", with(kCard, "y", std::numeric_limits<double>::infinity()), false,
                  false, true, false, false},
        EntryCase{"numericId", with(kCard, "id", 1), false, false, true, false, false},
        EntryCase{"removedNote", with(kCard, "id", "gone"), false, false, true, false, false},
        EntryCase{"notAnObject", Json("t1"), false, false, true, false, false},
        EntryCase{"previewWhilePreviewing", with(kCard, "id", "__preview"), true, false, true, true,
                  false},
        EntryCase{"previewOtherwise", with(kCard, "id", "__preview"), false, false, true, false,
                  false},
        EntryCase{"composerWhileComposing", with(kCard, "id", "__composer"), false, true, true,
                  true, false},
        EntryCase{"composerOtherwise", with(kCard, "id", "__composer"), false, false, true, false,
                  false},
        EntryCase{"triggerWhileOpen", with(kCard, "id", "__compose-trigger"), false, false, true,
                  true, false},
        EntryCase{"emptyWrapWhileClosed", with(kCard, "id", "__empty-wrap"), false, false, false,
                  false, false}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.label); });

TEST_F(SurfacesReport, WidthIsBoundByANarrowPanel) {
  auto ctx = context();
  ctx.panelSize = {500, 360};
  // The panel's 500 takes the place of the 800 that the wide panel allows: exactly 500 passes and
  // 501 does not.
  EXPECT_EQ(readSurfaces(Json::array({with(kCard, "width", 500)}), ctx).hitAreas.size(), 1u);
  EXPECT_TRUE(readSurfaces(Json::array({with(kCard, "width", 501)}), ctx).hitAreas.empty());
}

}  // namespace
}  // namespace brindlet::fan
