#pragma once

// RAII holders for GLib allocations and reference-counted GLib values, for the core and the
// platform layer alike (GObject and cairo holders are in GObjectPtr.h).

#include <glib.h>

#include "Handles.h"

namespace brindlet {

using GCharPtr = UniqueHandle<char, g_free>;
using GStrvPtr = UniqueHandle<char*, g_strfreev>;
using GErrorPtr = UniqueHandle<GError, g_error_free>;
using GChecksumPtr = UniqueHandle<GChecksum, g_checksum_free>;
using GDirPtr = UniqueHandle<GDir, g_dir_close>;
using GDateTimePtr = RefHandle<GDateTime, RefCounting<g_date_time_ref, g_date_time_unref>>;
using GBytesPtr = RefHandle<GBytes, RefCounting<g_bytes_ref, g_bytes_unref>>;
using GVariantPtr =
    RefHandle<GVariant, RefCounting<g_variant_ref, g_variant_unref, g_variant_ref_sink>>;

// For the GError** out-parameter: `GErrorOut error; f(..., error.out()); if (error) ...`.
class GErrorOut {
 public:
  GErrorOut() = default;
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() { g_clear_error(&error_); }
  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  GError* get() const { return error_; }
  GError* operator->() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }

 private:
  GError* error_ = nullptr;
};

}  // namespace brindlet
