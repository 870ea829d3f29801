#pragma once

// Error kinds as tables: each error class lists, per kind, its name in debug renderings (the
// code), its translation key and its English text, and reads them through one lookup.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace brindlet {

// What follows the code in a debug rendering: nothing, ("message") or ("key", "message").
enum class ErrorArguments { none, message, keyAndMessage };

template <typename Kind>
struct ErrorKindEntry {
  Kind kind;
  const char* code;  // e.g. "invalidText"
  const char* key;   // "err.…", or nullptr for kinds without a translation
  const char* text;  // English text; kinds with arguments append their message to it
  ErrorArguments arguments = ErrorArguments::none;
};

template <typename Kind, std::size_t N>
using ErrorKindTable = std::array<ErrorKindEntry<Kind>, N>;

// Lookups index the table by kind, so a table lists every kind in declaration order.
template <typename Kind, std::size_t N>
constexpr bool listsKindsInOrder(const ErrorKindTable<Kind, N>& table) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(table[i].kind) != i) {
      return false;
    }
  }
  return true;
}

template <typename Kind, std::size_t N>
const ErrorKindEntry<Kind>& entryOf(const ErrorKindTable<Kind, N>& table, Kind kind) {
  return table.at(static_cast<std::size_t>(kind));
}

std::optional<std::string> errorKeyOf(const char* key);
std::string errorTextOf(const char* text, ErrorArguments arguments, const std::string& message);
// code, code("message") or code("key", "message").
std::string debugRenderingOf(const char* code, ErrorArguments arguments, const std::string& key,
                             const std::string& message);

template <typename Kind>
std::optional<std::string> errorKeyOf(const ErrorKindEntry<Kind>& entry) {
  return errorKeyOf(entry.key);
}

template <typename Kind>
std::string errorTextOf(const ErrorKindEntry<Kind>& entry, const std::string& message) {
  return errorTextOf(entry.text, entry.arguments, message);
}

template <typename Kind>
std::string debugRenderingOf(const ErrorKindEntry<Kind>& entry, const std::string& key,
                             const std::string& message) {
  return debugRenderingOf(entry.code, entry.arguments, key, message);
}

}  // namespace brindlet
