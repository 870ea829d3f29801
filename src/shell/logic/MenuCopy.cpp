/*
 * Turns a JSON translation file into nested maps and looks texts up by exact locale and key, with
 * no fallback between locales.
 */
#include "MenuCopy.h"

#include <nlohmann/json.hpp>

#include "FileContents.h"

namespace brindlet {

MenuCopy MenuCopy::parse(std::string_view json) {
  // With exceptions off, malformed text yields a discarded value, which fails the object test
  // below.
  const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) {
    return {};
  }
  Entries entries;
  for (const auto& [locale, texts] : document.items()) {
    if (!texts.is_object()) {
      return {};
    }
    auto& target = entries[locale];
    for (const auto& [key, text] : texts.items()) {
      if (!text.is_string()) {
        // One bad text discards the locales already collected too, so a table is never half
        // loaded.
        return {};
      }
      target[key] = text.get<std::string>();
    }
  }
  return MenuCopy(std::move(entries));
}

MenuCopy MenuCopy::load(const std::filesystem::path& file) {
  const auto contents = readFileContents(file);
  // An unreadable file gives the same empty table as an invalid one.
  return contents ? parse(*contents) : MenuCopy();
}

std::optional<std::string> MenuCopy::lookup(const std::string& locale,
                                            const std::string& key) const {
  const auto texts = entries_.find(locale);
  if (texts == entries_.end()) {
    return std::nullopt;
  }
  const auto text = texts->second.find(key);
  if (text == texts->second.end()) {
    return std::nullopt;
  }
  return text->second;
}

}  // namespace brindlet
