#pragma once

// A file written whole under a temporary name in the folder it will end up in, then renamed
// into place, so a reader never sees it half-written. Until it is committed, dropping the
// holder deletes it.

#include <filesystem>
#include <string_view>

namespace brindlet {

class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Writes `bytes` into a new hidden file in `folder` (mode narrowed by the umask); `sync`
  // flushes it to the disk first. Returns 0, or the errno of the failure (nothing is left
  // behind then). Safe on any thread.
  int write(const std::filesystem::path& folder, std::string_view bytes, int mode, bool sync);

  // Moves the file to `target`, replacing what is there. Returns 0 or the errno.
  int commitAs(const std::filesystem::path& target);

  const std::filesystem::path& path() const { return path_; }
  explicit operator bool() const { return !path_.empty(); }

 private:
  void discard();
  std::filesystem::path path_;
};

// The error a failed write of the file `target` reports: it names that file (never the
// temporary one) and the system's reason.
[[noreturn]] void throwWriteError(int code, const std::filesystem::path& target);

}  // namespace brindlet
