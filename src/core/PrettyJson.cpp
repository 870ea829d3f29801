/*
 * Writes a JSON value as indented text by recursion: appendValue hands objects and arrays to their
 * own functions, which call it back for each child one level deeper, all appending to one string.
 * The text is returned only once complete, so when dump() throws the caller gets no partial
 * result.
 */
#include "PrettyJson.h"

#include <map>

namespace brindlet {
namespace {

void appendValue(std::string& out, const nlohmann::json& value, int depth);

void appendIndent(std::string& out, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void appendObject(std::string& out, const nlohmann::json& object, int depth) {
  if (object.empty()) {
    out += "{}";
    return;
  }
  // Sorted by the keys' bytes whatever the json's own object type keeps.
  std::map<std::string, const nlohmann::json*> sorted;
  // The map holds pointers into `object`, so no member is copied; they stay valid because `object`
  // is not changed while this runs.
  for (const auto& [name, member] : object.items()) {
    sorted.emplace(name, &member);
  }
  out += "{\n";
  bool first = true;
  for (const auto& [name, member] : sorted) {
    if (!first) {
      out += ",\n";
    }
    first = false;
    appendIndent(out, depth + 1);
    // dump() adds the quotes and escapes what the name needs: a"b is written "a\"b".
    out += nlohmann::json(name).dump();
    out += " : ";
    appendValue(out, *member, depth + 1);
  }
  out += "\n";
  // The brace lines up with the line that opened it: at depth 1 the members take four spaces and
  // the brace two.
  appendIndent(out, depth);
  out += "}";
}

void appendArray(std::string& out, const nlohmann::json& array, int depth) {
  if (array.empty()) {
    out += "[]";
    return;
  }
  out += "[\n";
  bool first = true;
  for (const nlohmann::json& element : array) {
    if (!first) {
      out += ",\n";
    }
    first = false;
    appendIndent(out, depth + 1);
    appendValue(out, element, depth + 1);
  }
  out += "\n";
  appendIndent(out, depth);
  out += "]";
}

void appendValue(std::string& out, const nlohmann::json& value, int depth) {
  if (value.is_object()) {
    appendObject(out, value, depth);
  } else if (value.is_array()) {
    appendArray(out, value, depth);
  } else {
    // Strings, booleans, numbers and null; throws on text that is not UTF-8.
    out += value.dump();
  }
}

}  // namespace

std::string prettySortedJson(const nlohmann::json& value) {
  std::string out;
  appendValue(out, value, 0);
  return out;
}

}  // namespace brindlet
