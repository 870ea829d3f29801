/*
 * Turns shortcut names into X keysyms by parsing the text alone, and hardware keycodes into
 * keysyms by asking GDK's keymap. The two lookups are independent and keep no state between calls.
 */
#include "HotKeyKeys.h"

#include <X11/keysym.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cctype>

#include "GLibHolders.h"

namespace brindlet {
namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::optional<unsigned> functionKeysym(const std::string& digits) {
  // Checked before std::stoi, which would throw on text without digits or on a number too large
  // for int.
  if (digits.empty() || digits.size() > 2 ||
      !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  const int number = std::stoi(digits);
  if (number < 1 || number > 11) {
    return std::nullopt;
  }
  // The function keysyms are consecutive: 11 gives XK_F1 + 10, which is XK_F11.
  return unsigned(XK_F1 + number - 1);
}

}  // namespace

std::optional<unsigned> keysymForKeyName(const std::string& name) {
  if (name == "Space") {
    return unsigned(XK_space);
  }
  // back() on an empty string is undefined, and '\0' matches neither range below.
  const char last = name.empty() ? '\0' : name.back();
  if (startsWith(name, "Key") && last >= 'A' && last <= 'Z') {
    return unsigned(XK_a + (last - 'A'));
  }
  if (startsWith(name, "Digit") && last >= '0' && last <= '9') {
    return unsigned(XK_0 + (last - '0'));
  }
  if (name.empty()) {
    return std::nullopt;
  }
  return functionKeysym(name.substr(1));
}

std::vector<unsigned> keysymsForKeycode(unsigned keycode) {
  std::vector<unsigned> keysyms;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    return keysyms;
  }
  GdkKeymapKey* keys = nullptr;
  guint* keyvals = nullptr;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keycode(gdk_keymap_get_for_display(display), keycode, &keys,
                                          &keyvals, &count)) {
    return keysyms;
  }
  // From here on both arrays are freed on every way out.
  UniqueHandle<GdkKeymapKey, g_free> keysHolder(keys);
  UniqueHandle<guint, g_free> keyvalsHolder(keyvals);
  // The lowest group with a real keysym; entries with keyval 0 produce nothing and do not count.
  gint firstGroup = -1;
  for (gint i = 0; i < count; ++i) {
    if (keyvals[i] != 0 && (firstGroup < 0 || keys[i].group < firstGroup)) {
      firstGroup = keys[i].group;
    }
  }
  std::vector<std::pair<gint, unsigned>> byLevel;
  for (gint i = 0; i < count; ++i) {
    if (keyvals[i] != 0 && keys[i].group == firstGroup && keys[i].level <= 1) {
      byLevel.emplace_back(keys[i].level, keyvals[i]);
    }
  }
  // Puts plain before Shift whatever order the keymap listed them in. A key with nothing at level
  // 0 yields its Shift keysym first.
  std::stable_sort(byLevel.begin(), byLevel.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [level, keyval] : byLevel) {
    keysyms.push_back(keyval);
  }
  return keysyms;
}

}  // namespace brindlet
