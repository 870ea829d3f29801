#pragma once

// Other X clients on the CLIPBOARD selection, played by xclip: an owner that offers one file
// under one target until it is dropped (or another client copies), and a reader.

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileWriting.h"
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

// The targets the clipboard's owner offers, one per entry.
inline std::vector<std::string> offeredTargets(const std::filesystem::path& scratch) {
  auto targets = readClipboard("TARGETS", scratch);
  std::vector<std::string> lines;
  if (targets) {
    std::string text = asText(*targets);
    std::size_t start = 0;
    while (start < text.size()) {
      auto end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
  }
  return lines;
}

inline bool offers(const std::vector<std::string>& targets, const std::string& type) {
  return std::find(targets.begin(), targets.end(), type) != targets.end();
}

// Puts the bytes on the clipboard through xclip under one target and waits until xclip owns it
// and `changeCount` has moved past `countBefore` (an earlier owner's exit may also still be on
// its way, hence both).
inline std::unique_ptr<ClipboardOwner> offerOnClipboard(const std::filesystem::path& file,
                                                        const std::vector<std::uint8_t>& bytes,
                                                        const std::string& type,
                                                        const std::function<long()>& changeCount) {
  writeFile(file, bytes);
  long before = changeCount();
  auto owner = std::make_unique<ClipboardOwner>(file, type);
  auto scratch = file.parent_path();
  bool owned = owner->started() &&
               runUntil([&] { return offers(offeredTargets(scratch), type); }) &&
               runUntil([&] { return changeCount() > before; });
  return owned ? std::move(owner) : nullptr;
}

}  // namespace brindlet::testing
