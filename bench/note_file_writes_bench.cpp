// Prints how long the note store takes to add notes; figures are printed, never asserted.
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "SessionStore.h"

namespace {

using Clock = std::chrono::steady_clock;

// Distinct texts of `size` bytes: a numbered first line, then filler.
double addTextNotes(const std::filesystem::path& root, int count, std::size_t size) {
  brindlet::SessionStore store(root);
  std::string text(size, 'x');
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const std::string head = "note " + std::to_string(i) + "\n";
    text.replace(0, head.size(), head);
    store.addText(text, "main");
  }
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  store.cleanup();
  return elapsed.count();
}

double addOnePNG(const std::filesystem::path& root, std::size_t size) {
  brindlet::SessionStore store(root);
  std::string data = std::string("\x89PNG\r\n\x1a\n", 8);
  data.resize(size, '\x5A');
  const auto start = Clock::now();
  store.addPNG(data, "Large image", "main", 4096, 4096, std::nullopt);
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  store.cleanup();
  return elapsed.count();
}

}  // namespace

int main() {
  gchar* made = g_dir_make_tmp("brindlet-bench-XXXXXX", nullptr);
  if (made == nullptr) {
    std::fprintf(stderr, "could not make a temporary folder\n");
    return 1;
  }
  const std::filesystem::path root = std::filesystem::path(made) / "Sessions";
  g_free(made);

  int status = 0;
  try {
    constexpr int kNotes = 10000;
    const double small = addTextNotes(root, kNotes, 1024);
    std::printf("add %d text notes of 1 KB:  %.3f s (%.1f us per note)\n", kNotes, small,
                small / kNotes * 1e6);
    const double large = addTextNotes(root, kNotes, 65536);
    std::printf("add %d text notes of 64 KB: %.3f s (%.1f us per note)\n", kNotes, large,
                large / kNotes * 1e6);
    const double png = addOnePNG(root, 10 * 1024 * 1024);
    std::printf("add one 10 MB PNG:               %.3f s\n", png);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    status = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(root.parent_path(), ignored);
  return status;
}
