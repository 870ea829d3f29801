#include "Browser.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace brindlet {
namespace {

// GIO's own tool finds the default application and starts it, as g_app_info_launch_default_for_uri
// would here. It is started with posix_spawn, which shares our address space until the exec: GIO
// in this process forks, and a fork of a WebKit process copies its page tables and leaves every
// page the main thread then writes to fault, holding up the main loop for tens of milliseconds.
// The tool gets no descriptor of ours but its standard output and error. False when it could not
// be started.
bool openWithGioTool(const std::string& uri) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The worker's blocked signals and GLib's or WebKit's handlers are not the tool's.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const char* arguments[] = {"gio", "open", uri.c_str(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, "gio", &actions, &attributes,
                                  const_cast<char* const*>(arguments), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    return false;
  }
  // It ends once the browser is started; a failure to start it is not reported either way.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

BrowserLauncher::BrowserLauncher() : queue_("app.brindlet.browser") {}

void BrowserLauncher::open(const std::string& uri) {
  queue_.async([uri] {
    if (!openWithGioTool(uri)) {
      g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
    }
  });
}

}  // namespace brindlet
