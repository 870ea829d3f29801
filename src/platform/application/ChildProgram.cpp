/*
 * Starts a program with GSubprocess and suspends the calling coroutine until the process ends. The
 * wait is asynchronous: GLib calls ended, which takes ownership of the heap-allocated Waiting and
 * passes the status to its callback, the result the coroutine awaits. A timer scheduled before the
 * wait kills the process at the bound, so the one wait covers both endings.
 */
#include "ChildProgram.h"

#include <gio/gio.h>

#include <functional>

#include "GLibHolders.h"
#include "GObjectPtr.h"
#include "MainQueue.h"

namespace brindlet {
namespace {

struct Waiting {
  std::function<void(std::optional<int>)> done;
};

void ended(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(data));
  GSubprocess* process = G_SUBPROCESS(source);
  std::optional<int> status;
  // A process ended by a signal also finishes its wait successfully, and an exit status exists
  // only after a normal exit.
  if (g_subprocess_wait_finish(process, result, nullptr) && g_subprocess_get_if_exited(process)) {
    status = g_subprocess_get_exit_status(process);
  }
  waiting->done(status);
}

}  // namespace

Task<std::optional<int>> runProgram(std::vector<std::string> words, double bound) {
  std::vector<const char*> argv;
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  argv.push_back(nullptr);
  auto process = GObjectPtr<GSubprocess>::adopt(
      g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_NONE, nullptr));
  if (!process) {
    co_return std::nullopt;
  }
  // A launch that hangs is ended; its wait then reports the signal.
  ScheduledWork deadline =
      MainQueue::asyncAfter(bound, [process] { g_subprocess_force_exit(process.get()); });
  CallbackAwaitable<std::optional<int>> ending(
      [process](std::function<void(std::optional<int>)> done) {
        g_subprocess_wait_async(process.get(), nullptr, ended, new Waiting{std::move(done)});
      });
  co_return co_await ending;
}

}  // namespace brindlet
