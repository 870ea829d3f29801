#pragma once

// What the clipboard benchmarks share: xclip owning a selection, the main loop's longest
// stall, and gdk-pixbuf's own decode + scale.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Thumbnail.h"

namespace brindlet::bench {

using Clock = std::chrono::steady_clock;

// A selection's owner ("CLIPBOARD", "PRIMARY"), asked of the X server on a connection of its
// own (XCB: Xlib's macros would clash with the names of the programs that include this).
inline std::uint32_t selectionOwner(const char* selection) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  std::uint32_t owner = XCB_NONE;
  if (xcb_connection_has_error(connection) == 0) {
    auto* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(selection)),
                        selection),
        nullptr);
    if (atom != nullptr) {
      auto* reply = xcb_get_selection_owner_reply(
          connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
      if (reply != nullptr) {
        owner = reply->owner;
      }
      std::free(reply);
    }
    std::free(atom);
  }
  xcb_disconnect(connection);
  return owner;
}

// xclip owning a selection ("clipboard" or "primary") with one file under one type, until the
// holder goes.
class ClipboardOwner {
 public:
  ClipboardOwner(const std::string& path, const std::string& type,
                 const std::string& selection = "clipboard")
      : selection_(selection == "primary" ? "PRIMARY" : "CLIPBOARD"),
        ownerBefore_(selectionOwner(selection_)) {
    const char* argv[] = {"xclip", "-quiet",     "-selection", selection.c_str(),
                          "-t",    type.c_str(), "-i",         path.c_str(),
                          nullptr};
    auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                             G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, flags, nullptr, nullptr, &pid_,
                  nullptr);
  }
  ~ClipboardOwner() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Until the X server names a new owner of the selection: xclip reads its whole file first,
  // which takes a second or more for a large picture on a busy machine. False when it never
  // does within `seconds`.
  bool waitUntilOwning(double seconds) const {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      const std::uint32_t owner = selectionOwner(selection_);
      if (owner != XCB_NONE && owner != ownerBefore_) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  const char* selection_;
  std::uint32_t ownerBefore_;
  GPid pid_ = 0;
};

// A figure for the summary table: "not measured" when the measurement failed (negative), so
// that no ratio is ever built on it.
inline std::string figure(double value, const char* format = "%.0f") {
  if (value < 0) {
    return "not measured";
  }
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Records the longest gap between turns of a 1 ms repeating timer while it exists.
class StallMeter {
 public:
  StallMeter() { source_ = g_timeout_add(1, tick, this); }
  ~StallMeter() { g_source_remove(source_); }
  double longestMs() const { return longest_; }
  // Gaps over 40 ms: when they ended (ms since the meter started) and how long they were.
  std::string longGaps() const {
    std::string text;
    for (auto [at, gap] : gaps_) {
      text += " " + std::to_string(int(at)) + ":" + std::to_string(int(gap));
    }
    return text;
  }

 private:
  static gboolean tick(gpointer data) {
    auto* meter = static_cast<StallMeter*>(data);
    auto now = Clock::now();
    double gap = std::chrono::duration<double, std::milli>(now - meter->last_).count();
    meter->longest_ = std::max(meter->longest_, gap);
    if (gap > 40) {
      meter->gaps_.emplace_back(
          std::chrono::duration<double, std::milli>(now - meter->start_).count(), gap);
    }
    meter->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint source_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
  double longest_ = 0;
  std::vector<std::pair<double, double>> gaps_;
};

// gdk-pixbuf's own: decode the file, then scale it to the thumbnail size.
inline void pixbufDecodeAndScale(const std::string& path) {
  GdkPixbuf* full = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  auto size =
      thumbnailSize(gdk_pixbuf_get_width(full), gdk_pixbuf_get_height(full), kThumbnailMaxEdge);
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(full, size->width, size->height, GDK_INTERP_BILINEAR);
  g_object_unref(scaled);
  g_object_unref(full);
}

}  // namespace brindlet::bench
