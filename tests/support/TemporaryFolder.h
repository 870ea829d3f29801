#pragma once

// A fresh folder in the temporary folder for one test (or one test binary), removed with
// everything in it when its holder goes.

#include <glib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace brindlet::testing {

class TemporaryFolder {
 public:
  // The folder is named prefix-XXXXXX; its path is empty when it could not be made.
  explicit TemporaryFolder(const std::string& prefix = "brindlet-test") {
    gchar* made = g_dir_make_tmp((prefix + "-XXXXXX").c_str(), nullptr);
    if (made != nullptr) {
      path_ = made;
      g_free(made);
    }
  }
  ~TemporaryFolder() {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace brindlet::testing
