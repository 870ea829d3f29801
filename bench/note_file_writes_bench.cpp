// How long the note store takes per note file it writes: many additions in a row, each one a
// file write (the store keeps only the newest notes, so most of them are also deleted again),
// and one large image; and what the session folder holds after the additions. Figures are
// printed, never asserted.
// Usage: note_file_writes_bench [writes per figure, 1000]
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SessionStore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Additions {
  double seconds = 0;
  std::size_t filesLeft = 0;
  std::uintmax_t bytesLeft = 0;
};

// Distinct texts of `size` bytes: a numbered first line, then filler.
Additions addTextNotes(const std::filesystem::path& root, int count, std::size_t size) {
  brindlet::SessionStore store(root);
  std::string text(size, 'x');
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const std::string head = "note " + std::to_string(i) + "\n";
    text.replace(0, head.size(), head);
    store.addText(text, "main");
  }
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  Additions result{elapsed.count()};
  for (const auto& entry : std::filesystem::directory_iterator(store.directory())) {
    ++result.filesLeft;
    result.bytesLeft += entry.file_size();
  }
  store.cleanup();
  return result;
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

int main(int argc, char** argv) {
  const int writes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  gchar* made = g_dir_make_tmp("brindlet-bench-XXXXXX", nullptr);
  if (made == nullptr) {
    std::fprintf(stderr, "could not make a temporary folder\n");
    return 1;
  }
  const std::filesystem::path root = std::filesystem::path(made) / "Sessions";
  g_free(made);

  int status = 0;
  try {
    std::printf("%d note file writes in a row (the store keeps the newest %zu notes)\n", writes,
                brindlet::SessionStore::capacity);
    const double small = addTextNotes(root, writes, 1024).seconds;
    std::printf("  1 KB text notes:  %.3f s (%.1f us per file write)\n", small,
                small / writes * 1e6);
    const Additions largeNotes = addTextNotes(root, writes, 65536);
    const double large = largeNotes.seconds;
    std::printf("  64 KB text notes: %.3f s (%.1f us per file write)\n", large,
                large / writes * 1e6);
    std::printf("  left in the session folder: %zu files, %.1f MB\n", largeNotes.filesLeft,
                double(largeNotes.bytesLeft) / 1e6);
    const double png = addOnePNG(root, 10 * 1024 * 1024);
    std::printf("one 10 MB PNG note:  %.3f s\n", png);
    std::printf("TABLE|note file write, 1 KB text, us|%.3f|-\n", small / writes * 1e6);
    std::printf("TABLE|note file write, 64 KB text, us|%.3f|-\n", large / writes * 1e6);
    std::printf("TABLE|note file write, 10 MB PNG, ms|%.3f|-\n", png * 1e3);
    std::printf("TABLE|session folder after the 64 KB notes, files|%zu|-\n", largeNotes.filesLeft);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    status = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(root.parent_path(), ignored);
  return status;
}
