#pragma once

// What the clipboard benchmarks share: xclip owning the clipboard, the main loop's longest
// stall, and gdk-pixbuf's own decode + scale.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "Thumbnail.h"

namespace brindlet::bench {

using Clock = std::chrono::steady_clock;

// xclip owning the clipboard with one file under one type, until the holder goes.
class ClipboardOwner {
 public:
  ClipboardOwner(const std::string& path, const std::string& type) {
    const char* argv[] = {"xclip",      "-quiet", "-selection", "clipboard", "-t",
                          type.c_str(), "-i",     path.c_str(), nullptr};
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

 private:
  GPid pid_ = 0;
};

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
