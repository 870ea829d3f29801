#include "MainQueue.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brindlet {
namespace {

struct Work {
  std::function<void()> fn;
  bool repeats = false;
};

gboolean runWork(gpointer data) {
  auto* work = static_cast<Work*>(data);
  if (!work->repeats) {
    // Move the function out first: it may destroy the handle that owns this source.
    auto fn = std::move(work->fn);
    fn();
    return G_SOURCE_REMOVE;
  }
  // A repeating timer's function stays in place; copy it so that invalidating the timer from
  // inside the callback does not destroy the function that is running.
  auto fn = work->fn;
  fn();
  return G_SOURCE_CONTINUE;
}

void deleteWork(gpointer data) {
  delete static_cast<Work*>(data);
}

unsigned toMilliseconds(double seconds) {
  if (!(seconds > 0)) {
    return 0;
  }
  return static_cast<unsigned>(std::min(std::llround(seconds * 1000.0), 0x7fffffffLL));
}

// Attaches a source to the default main context and returns our own reference to it.
GSource* attach(GSource* source, std::function<void()> fn, bool repeats) {
  g_source_set_callback(source, runWork, new Work{std::move(fn), repeats}, deleteWork);
  g_source_attach(source, nullptr);
  return source;  // the reference from g_*_source_new stays with the handle
}

GSource* toGSource(void* source) {
  return static_cast<GSource*>(source);
}

}  // namespace

ScheduledWork::ScheduledWork(ScheduledWork&& other) noexcept
    : source_(std::exchange(other.source_, nullptr)) {}

ScheduledWork& ScheduledWork::operator=(ScheduledWork&& other) noexcept {
  if (this != &other) {
    cancel();
    source_ = std::exchange(other.source_, nullptr);
  }
  return *this;
}

ScheduledWork::~ScheduledWork() {
  cancel();
}

void ScheduledWork::cancel() {
  if (source_) {
    GSource* source = toGSource(std::exchange(source_, nullptr));
    g_source_destroy(source);
    g_source_unref(source);
  }
}

bool ScheduledWork::isPending() const {
  return source_ && !g_source_is_destroyed(toGSource(source_));
}

void ScheduledWork::detach() {
  if (source_) {
    g_source_unref(toGSource(std::exchange(source_, nullptr)));
  }
}

ScheduledWork MainQueue::async(std::function<void()> fn) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  return ScheduledWork(
      reinterpret_cast<ScheduledWork::Source*>(attach(source, std::move(fn), false)));
}

ScheduledWork MainQueue::whenIdle(std::function<void()> fn) {
  return ScheduledWork(
      reinterpret_cast<ScheduledWork::Source*>(attach(g_idle_source_new(), std::move(fn), false)));
}

ScheduledWork MainQueue::asyncAfter(double seconds, std::function<void()> fn) {
  return ScheduledWork(reinterpret_cast<ScheduledWork::Source*>(
      attach(g_timeout_source_new(toMilliseconds(seconds)), std::move(fn), false)));
}

ScheduledWork MainQueue::every(double seconds, std::function<void()> fn) {
  return ScheduledWork(reinterpret_cast<ScheduledWork::Source*>(
      attach(g_timeout_source_new(toMilliseconds(seconds)), std::move(fn), true)));
}

double MainQueue::now() {
  return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

}  // namespace brindlet
