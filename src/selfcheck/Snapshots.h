#pragma once

// What the checks await and record: scripts evaluated in a page, web-view snapshots, whole-window
// and status-icon snapshots, and the settings page once it is ready.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "Task.h"

namespace brindlet {

class ShellDoor;
class NotePanel;
class WebView;

// The script's value (undefined is null); a failed evaluation throws its error.
Task<nlohmann::json> evaluateScript(WebView& view, std::string script);

// A PNG of the view's current rendering, with alpha, written to the file (not atomically).
// A failed snapshot throws its error; one that brings no image throws StoreError::invalidImage.
Task<> snapshot(WebView& view, std::filesystem::path file);

// The whole window as the X server shows it. Throws StoreError::invalidImage without one.
void snapshotWindow(const NotePanel& panel, const std::filesystem::path& file);

// The status icon's cell in the tray, to the folder plus the name. Throws
// StoreError::invalidConfiguration("Menu-bar snapshot failed") without a status icon on screen.
void snapshotStatus(ShellDoor& delegate, const std::filesystem::path& folder,
                    const std::string& name);

// The settings page once it has reported ready: tested at once, then after each of up to 50
// sleeps of 0.1 s; then StoreError::invalidConfiguration("Settings did not initialize").
Task<WebView*> waitForSettings(ShellDoor& delegate);

}  // namespace brindlet
