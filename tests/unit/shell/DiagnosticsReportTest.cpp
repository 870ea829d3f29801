/*
 * Pins down the exact text that diagnosticsJson makes of a StartupDiagnostics: one test compares a
 * filled report as a whole, the other searches a nearly default one for single fields.
 */
#include <gtest/gtest.h>

#include "DiagnosticsReport.h"

namespace brindlet {
namespace {

// Comparing the whole string makes key order, the two-space indent, the space before each colon
// and the absence of a final newline part of the contract.
TEST(DiagnosticsReport, NineSortedKeysPrettyPrintedWithEscapedSlashes) {
  StartupDiagnostics d;
  d.bundle = "/opt/brindlet/lib";
  d.version = "1.1.5";
  d.build = "7";
  d.brandIconLoaded = true;
  d.statusVisible = true;
  d.statusWindowVisible = true;
  d.statusFrame = Rect{1254, 776.5, 26, 24};
  d.statusImageLoaded = true;
  d.statusOnScreen = true;
  EXPECT_EQ(diagnosticsJson(d),
            "{\n"
            "  \"brandIconLoaded\" : true,\n"
            "  \"build\" : \"7\",\n"
            "  \"bundle\" : \"\\/opt\\/brindlet\\/lib\",\n"
            "  \"statusFrame\" : \"{{1254, 776.5}, {26, 24}}\",\n"
            "  \"statusImageLoaded\" : true,\n"
            "  \"statusOnScreen\" : true,\n"
            "  \"statusVisible\" : true,\n"
            "  \"statusWindowVisible\" : true,\n"
            "  \"version\" : \"1.1.5\"\n"
            "}");
}

// Only bundle is set, so the other fields show their defaults. An unset frame must come out as an
// empty string.
TEST(DiagnosticsReport, WithoutAStatusItemTheStatusFieldsAreFalseAndTheFrameEmpty) {
  StartupDiagnostics d;
  d.bundle = "/b";
  const std::string json = diagnosticsJson(d);
  for (const char* expected :
       {"\"statusVisible\" : false", "\"statusWindowVisible\" : false", "\"statusFrame\" : \"\"",
        "\"statusImageLoaded\" : false", "\"statusOnScreen\" : false",
        "\"brandIconLoaded\" : false", "\"version\" : \"\"", "\"build\" : \"\""}) {
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace brindlet
