#pragma once

// Other X clients on the CLIPBOARD selection, played by xclip: an owner that offers one file
// under one target until it is dropped (or another client copies), and a reader.

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"

namespace brindlet::testing {

class ClipboardOwner {
 public:
  ClipboardOwner(const std::filesystem::path& file, const std::string& type) {
    // -quiet keeps xclip in the foreground, so it can be stopped by its process id.
    std::vector<std::string> words = {"xclip", "-quiet", "-selection", "clipboard",
                                      "-t",    type,     "-i",         file.string()};
    std::vector<char*> argv;
    for (auto& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                             G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid_, nullptr)) {
      pid_ = 0;
    }
  }
  ~ClipboardOwner() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  bool started() const { return pid_ > 0; }

 private:
  GPid pid_ = 0;
};

// `xclip -o -t type` run to completion while this process's main loop keeps turning (so our own
// clipboard contents are served). Nothing when xclip fails or takes longer than 10 seconds.
inline std::optional<std::vector<std::uint8_t>> readClipboard(
    const std::string& type, const std::filesystem::path& scratch) {
  auto output = scratch / "xclip-output";
  std::string command =
      "xclip -o -selection clipboard -t '" + type + "' > '" + output.string() + "' 2>/dev/null";
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  GPid pid = 0;
  if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                     nullptr, &pid, nullptr)) {
    return std::nullopt;
  }
  int status = -1;
  bool exited = runUntil(
      [&] {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          return true;
        }
        return false;
      },
      10);
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  std::ifstream in(output, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string asText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace brindlet::testing
