#pragma once

// Writes a test's or a benchmark's input files.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>

namespace brindlet::testing {

// Makes `contents` the whole of the file at `path`, byte for byte.
inline void writeFile(const std::filesystem::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

inline void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace brindlet::testing
