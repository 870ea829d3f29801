/*
 * Writes the start-up findings as JSON text in two passes: prettySortedJson lays out the object,
 * then the finished text is copied with its slashes escaped.
 */
#include "DiagnosticsReport.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "PrettyJson.h"

namespace brindlet {
namespace {

std::string number(double value) {
  char text[32];
  // Gives up to 15 significant digits without trailing zeros: 24.0 becomes 24. The longest
  // results, such as -1.23456789012345e-100 with 22 characters, fit the buffer.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

std::string rectString(const Rect& rect) {
  return "{{" + number(rect.x) + ", " + number(rect.y) + "}, {" + number(rect.width) + ", " +
         number(rect.height) + "}}";
}

std::string diagnosticsJson(const StartupDiagnostics& d) {
  // A missing statusFrame is written as an empty string, so its key is present either way.
  const nlohmann::json object = {
      {"bundle", d.bundle},
      {"version", d.version},
      {"build", d.build},
      {"statusVisible", d.statusVisible},
      {"statusWindowVisible", d.statusWindowVisible},
      {"statusFrame", d.statusFrame ? rectString(*d.statusFrame) : std::string()},
      {"brandIconLoaded", d.brandIconLoaded},
      {"statusImageLoaded", d.statusImageLoaded},
      {"statusOnScreen", d.statusOnScreen},
  };
  // A slash only ever appears inside a string in JSON text, so escaping it everywhere is exact.
  std::string text = prettySortedJson(object);
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '/') {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

}  // namespace brindlet
