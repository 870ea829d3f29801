/*
 * Parses JSON under limits on size and depth, from text or from a file. Text that is too long is
 * refused first. Depth is then handled in one of two ways: a scan refuses deep text before the
 * parser sees it, or, with dropDeeper, a parser callback drops the deep containers and a walk
 * removes their remains. Syntax errors give an empty result, not an exception.
 */
#include "BoundedJson.h"

namespace brindlet {
namespace {

// Counted before parsing, so a deep document never reaches the parser.
bool nestsWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // An escape covers one character: in "a\\" the second backslash is used up here, so the
      // quote after it closes the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, [[1]] passes and [[[1]]] is refused at its third bracket.
      if (++depth > maxDepth) {
        return false;
      }
    } else if (c == ']' || c == '}') {
      // Stray closers can take this below zero, but the parser stops at the first of them, so no
      // deep nesting gets through.
      --depth;
    }
  }
  return true;
}

JsonFile::Failure jsonFailureOf(BoundedFile::Failure failure) {
  switch (failure) {
    case BoundedFile::Failure::missing:
      return JsonFile::Failure::missing;
    case BoundedFile::Failure::notRegularFile:
      return JsonFile::Failure::notRegularFile;
    case BoundedFile::Failure::tooLarge:
      return JsonFile::Failure::tooLarge;
    case BoundedFile::Failure::unreadable:
    // The caller converts only when there are no bytes, so none is listed just to complete the
    // switch.
    case BoundedFile::Failure::none:
      break;
  }
  return JsonFile::Failure::unreadable;
}

// Members and elements the parser left behind as "discarded" for the containers it dropped.
void removeDropped(nlohmann::json& value) {
  if (!value.is_structured()) {
    return;
  }
  for (auto it = value.begin(); it != value.end();) {
    if (it->is_discarded()) {
      // erase() returns the element after the removed one, so this branch must not advance again.
      it = value.erase(it);
    } else {
      removeDropped(*it);
      ++it;
    }
  }
}

std::optional<nlohmann::json> parseDroppingDeeper(std::string_view text, int maxDepth) {
  // `depth` counts the containers around the one starting.
  const nlohmann::json::parser_callback_t keep =
      [maxDepth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool starts = event == nlohmann::json::parse_event_t::object_start ||
                            event == nlohmann::json::parse_event_t::array_start;
        // With maxDepth 2, the outermost container starts at depth 0 and its child at 1, both
        // kept; a grandchild starts at 2 and is dropped. Scalars and end events pass.
        return !starts || depth < maxDepth;
      };
  auto value = nlohmann::json::parse(text, keep, false);
  if (value.is_discarded()) {
    return std::nullopt;
  }
  // Only the kept levels are walked: at most maxDepth deep.
  removeDropped(value);
  return value;
}

}  // namespace

std::optional<nlohmann::json> parseBoundedJson(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes) {
    return std::nullopt;
  }
  if (limits.dropDeeper) {
    return parseDroppingDeeper(text, limits.maxDepth);
  }
  if (!nestsWithin(text, limits.maxDepth)) {
    return std::nullopt;
  }
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    return std::nullopt;
  }
  return value;
}

JsonFile readBoundedJsonFile(const std::filesystem::path& path, const JsonLimits& limits) {
  BoundedFile file = readBoundedFile(path, limits.maxBytes);
  if (!file.bytes) {
    return JsonFile{std::nullopt, jsonFailureOf(file.failure), std::move(file.reason)};
  }
  // The read already enforced maxBytes, so a refusal here is about syntax or, without dropDeeper,
  // depth.
  auto value = parseBoundedJson(*file.bytes, limits);
  if (!value) {
    return JsonFile{std::nullopt, JsonFile::Failure::malformed,
                    limits.dropDeeper
                        ? std::string("Not JSON")
                        : "Not JSON, or nested deeper than " + std::to_string(limits.maxDepth)};
  }
  return JsonFile{std::move(value), JsonFile::Failure::none, {}};
}

}  // namespace brindlet
