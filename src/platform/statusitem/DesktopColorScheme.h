#pragma once

// Whether the desktop asks for light or dark: the freedesktop appearance setting (`color-scheme`
// of `org.freedesktop.appearance`, read through the settings portal on the session bus), else
// the GTK theme's dark preference. Panels that paint themselves in their own process (a
// StatusNotifierItem host) follow it, so our pixmaps follow it too.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brindlet {

enum class ColorScheme { unknown, dark, light };

// The portal's value (1 prefer dark, 2 prefer light, 0 or anything else no preference) wins;
// without a preference there, a dark GTK theme means dark. A light theme says nothing: it is
// the default, and says nothing of the panel's own shade.
ColorScheme colorSchemeOf(std::optional<std::uint32_t> appearance, bool themeDark);

// The application's dark-theme preference, or a theme whose name says it is dark.
bool themePrefersDark();

// The desktop's colour scheme, followed live: the portal's SettingChanged signal and GTK's
// settings. Calls back when it changes; stops when destroyed.
class DesktopColorSchemeWatch {
 public:
  // `useSessionBus` false: the GTK theme alone (no bus we may use).
  DesktopColorSchemeWatch(bool useSessionBus, std::function<void()> changed);
  DesktopColorSchemeWatch(const DesktopColorSchemeWatch&) = delete;
  DesktopColorSchemeWatch& operator=(const DesktopColorSchemeWatch&) = delete;
  ~DesktopColorSchemeWatch();

  ColorScheme scheme() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
