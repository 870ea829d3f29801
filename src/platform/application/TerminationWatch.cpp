/*
 * Turns SIGINT and SIGTERM into one flag, using GLib signal sources on a private context that runs
 * only inside requested; the flag is never cleared.
 */
#include "TerminationWatch.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <vector>

namespace brindlet {

struct TerminationWatch::Sources {
  GMainContext* context = g_main_context_new();
  std::vector<GSource*> sources;
  bool requested = false;

  Sources() {
    for (int signalNumber : {SIGINT, SIGTERM}) {
      GSource* source = g_unix_signal_source_new(signalNumber);
      // The source keeps the flag's address, so Sources must stay in place: it is uncopyable and
      // held by pointer.
      g_source_set_callback(source, heard, &requested, nullptr);
      g_source_attach(source, context);
      sources.push_back(source);
    }
  }
  Sources(const Sources&) = delete;
  Sources& operator=(const Sources&) = delete;
  ~Sources() {
    for (GSource* source : sources) {
      g_source_destroy(source);
      g_source_unref(source);
    }
    g_main_context_unref(context);
  }

  static gboolean heard(gpointer requested) {
    *static_cast<bool*>(requested) = true;
    return G_SOURCE_CONTINUE;
  }
};

TerminationWatch::TerminationWatch() : sources_(std::make_unique<Sources>()) {}

TerminationWatch::~TerminationWatch() = default;

bool TerminationWatch::requested() {
  // FALSE makes a turn return at once when nothing is pending, so asking does not wait for a
  // signal.
  while (g_main_context_iteration(sources_->context, FALSE)) {
  }
  return sources_->requested;
}

}  // namespace brindlet
