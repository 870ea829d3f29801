/*
 * Collects pass lines and writes out the results of a check. The first failed condition throws, so
 * a list that reaches the report holds passes only.
 */
#include "PassList.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "FileContents.h"
#include "StoreError.h"

namespace brindlet {

void PassList::check(bool condition, const std::string& message) {
  if (!condition) {
    throw StoreError::invalidConfiguration(message);
  }
  lines_.push_back("PASS: " + message);
}

std::string PassList::reportText() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Two lines "a" and "b" give "a\nb\n"; an empty list gives a single line feed.
    text += (i == 0 ? "" : "\n") + lines_[i];
  }
  return text + "\n";
}

std::filesystem::path createOutputFolder(const std::string& path) {
  const std::filesystem::path folder(path);
  std::filesystem::create_directories(folder);
  return folder;
}

void writeReport(const std::filesystem::path& file, const PassList& passes) {
  writeFileAtomically(file, passes.reportText(), 0644);
}

void writeSnapshotFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& png) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  // Tested after close, because buffered bytes may fail only when flushed. EIO stands in when
  // errno holds no error.
  if (!out) {
    throw std::system_error(errno ? errno : EIO, std::generic_category(),
                            "Could not write " + file.string());
  }
}

void printCountLine(const std::string& prefix, std::size_t count) {
  std::printf("%s%zu\n", prefix.c_str(), count);
  std::fflush(stdout);
}

}  // namespace brindlet
