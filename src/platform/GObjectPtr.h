#pragma once

// RAII holders for GObject and cairo resources, built on the family in GLibHolders.h (which also
// holds GVariant, GBytes and plain GLib allocations), and signal connections. Used inside the
// platform layer only.

#include <cairo.h>
#include <glib-object.h>

#include <utility>

#include "GLibHolders.h"

namespace brindlet {

using GObjectCounting = RefCounting<g_object_ref, g_object_unref, g_object_ref_sink>;
// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = RefHandle<T, GObjectCounting>;

using CairoSurfacePtr =
    RefHandle<cairo_surface_t, RefCounting<cairo_surface_reference, cairo_surface_destroy>>;
using CairoPtr = RefHandle<cairo_t, RefCounting<cairo_reference, cairo_destroy>>;
using CairoPatternPtr =
    RefHandle<cairo_pattern_t, RefCounting<cairo_pattern_reference, cairo_pattern_destroy>>;
using CairoRegionPtr =
    RefHandle<cairo_region_t, RefCounting<cairo_region_reference, cairo_region_destroy>>;

// A signal connection that is disconnected when the holder goes away (unless the instance
// already died, which the weak pointer notices).
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong handlerId) : instance_(instance), id_(handlerId) {
    if (instance_) {
      g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
    }
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      if (other.instance_) {
        g_object_remove_weak_pointer(G_OBJECT(other.instance_), &other.instance_);
        instance_ = std::exchange(other.instance_, nullptr);
        g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
      }
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  bool connected() const { return instance_ != nullptr && id_ != 0; }

  void disconnect() {
    if (instance_) {
      g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
      if (id_ != 0 && g_signal_handler_is_connected(instance_, id_)) {
        g_signal_handler_disconnect(instance_, id_);
      }
      instance_ = nullptr;
    }
    id_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace brindlet
