#pragma once

// Pass lines, reports and count lines of the self-checks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brindlet {

class PassList {
 public:
  // Appends "PASS: " and the message when the condition holds; otherwise throws
  // StoreError::invalidConfiguration with the message, which ends the run.
  void check(bool condition, const std::string& message);
  // A pass line another check returned.
  void append(std::string passLine) { lines_.push_back(std::move(passLine)); }

  const std::vector<std::string>& lines() const { return lines_; }
  std::size_t count() const { return lines_.size(); }
  // The lines joined by line feeds, with one final line feed.
  std::string reportText() const;

 private:
  std::vector<std::string> lines_;
};

// The check's folder, created with its parents (an existing one is fine); throws on failure.
std::filesystem::path createOutputFolder(const std::string& path);
// The report, replaced whole or not at all; throws on failure.
void writeReport(const std::filesystem::path& file, const PassList& passes);
// Written directly, replacing a file of the same name; throws on failure.
void writeSnapshotFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& png);
// The count line on standard output, flushed.
void printCountLine(const std::string& prefix, std::size_t count);

}  // namespace brindlet
