#include "MainThreadPost.h"

#include <glib.h>

namespace brindlet {
namespace {

gboolean runPosted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void deletePosted(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void postToMainThread(std::function<void()> fn) {
  // An idle source on the default context, rather than g_main_context_invoke, which may run
  // the function right here when the calling thread can acquire the main context.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runPosted, new std::function<void()>(std::move(fn)), deletePosted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace brindlet
