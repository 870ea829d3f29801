#pragma once

// Deletes files on a thread of its own, one after the other in the order asked: unlinking a
// picture of a hundred megabytes takes the file system about ten milliseconds, which the caller
// should not wait for. A file that is already gone, or cannot be deleted, is left as it is.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace brindlet {

class FileDeletions {
 public:
  FileDeletions();
  FileDeletions(const FileDeletions&) = delete;
  FileDeletions& operator=(const FileDeletions&) = delete;
  // Deletes what is still waiting first.
  ~FileDeletions();

  void deleteLater(std::filesystem::path file);
  // Returns once every file asked for so far has been dealt with.
  void finish();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::filesystem::path> waiting_;
  bool deleting_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace brindlet
