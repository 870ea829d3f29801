#include "ReducedMotion.h"

#include <gtk/gtk.h>

#include "GObjectPtr.h"

namespace brindlet {

bool reducedMotion() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) {
    return false;
  }
  gboolean animations = TRUE;
  g_object_get(settings, "gtk-enable-animations", &animations, nullptr);
  return !animations;
}

struct ReducedMotionObserver::Impl {
  std::function<void(bool)> onChange;
  SignalConnection notify;

  static void changed(GObject*, GParamSpec*, gpointer data) {
    auto fn = static_cast<Impl*>(data)->onChange;  // may end the observer
    fn(reducedMotion());
  }
};

ReducedMotionObserver::ReducedMotionObserver(std::function<void(bool reduced)> onChange)
    : impl_(std::make_unique<Impl>()) {
  impl_->onChange = std::move(onChange);
  GtkSettings* settings = gtk_settings_get_default();
  if (settings && impl_->onChange) {
    impl_->notify =
        SignalConnection(settings, g_signal_connect(settings, "notify::gtk-enable-animations",
                                                    G_CALLBACK(&Impl::changed), impl_.get()));
  }
}

ReducedMotionObserver::~ReducedMotionObserver() = default;

}  // namespace brindlet
