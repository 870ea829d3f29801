#include "KeyboardProbe.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <cstdlib>
#include <vector>

// Xlib's per-display hook for turning wire errors into events; declared here because Xlibint.h
// does not compile as C++.
extern "C" {
using WireToErrorProc = Bool (*)(Display*, XErrorEvent*, xError*);
WireToErrorProc XESetWireToError(Display* display, int errorNumber, WireToErrorProc proc);
}

namespace brindlet {
namespace {

// Keys the arrival test may type, the first that nobody grabs on its own.
constexpr unsigned kArrivalKeys[] = {XK_F12, XK_F11, XK_F10, XK_F9, XK_F8, XK_F7, XK_F6, XK_F5};

// The last X error of the connection lives on the display itself (its extension data list), so
// the error hook finds it without any state of its own.
int freeErrorRecord(XExtData* record) {
  std::free(record->private_data);
  record->private_data = nullptr;
  return 0;
}

int* errorRecordOf(Display* display) {
  for (XExtData* data = *XEHeadOfExtensionList(XEDataObject{display}); data != nullptr;
       data = data->next) {
    if (data->free_private == freeErrorRecord) {
      return reinterpret_cast<int*>(data->private_data);
    }
  }
  return nullptr;
}

Bool recordError(Display* display, XErrorEvent* event, xError*) {
  if (int* record = errorRecordOf(display)) {
    *record = event->error_code;
  }
  return False;  // GDK's handler never sees errors of this connection
}

bool attachErrorRecord(Display* display) {
  XExtCodes* codes = XAddExtension(display);
  auto* record = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
  auto* error = static_cast<int*>(std::calloc(1, sizeof(int)));
  if (codes == nullptr || record == nullptr || error == nullptr) {
    std::free(record);
    std::free(error);
    return false;
  }
  // Freed with the display.
  record->number = codes->extension;
  record->free_private = freeErrorRecord;
  record->private_data = reinterpret_cast<XPointer>(error);
  XAddToExtensionList(XEHeadOfExtensionList(XEDataObject{display}), record);
  for (int code = 1; code < 256; ++code) {
    XESetWireToError(display, code, recordError);
  }
  return true;
}

unsigned maskOf(const ModifierFlags& flags) {
  return (flags.control ? unsigned(ControlMask) : 0U) | (flags.alt ? unsigned(Mod1Mask) : 0U) |
         (flags.shift ? unsigned(ShiftMask) : 0U) | (flags.meta ? unsigned(Mod4Mask) : 0U);
}

struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

struct KeyboardProbe::Impl {
  std::unique_ptr<Display, DisplayClose> display;
  Window root = 0;

  Display* d() const { return display.get(); }

  // The error of the requests since the last call (0 when none), after a round trip.
  int takeError() {
    XSync(d(), False);
    int* record = errorRecordOf(d());
    const int error = record != nullptr ? *record : 0;
    if (record != nullptr) {
      *record = 0;
    }
    return error;
  }

  // Grabs on the focused window move no focus (the server sends no focus events when the grab
  // window already has the focus).
  Window focusWindow() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d(), &focus, &revert);
    return focus == None || focus == PointerRoot ? root : focus;
  }

  std::vector<unsigned> lockVariants() const {
    const unsigned numLock = XkbKeysymToModifiers(d(), XK_Num_Lock);
    std::vector<unsigned> variants{0, LockMask};
    if (numLock != 0 && numLock != LockMask) {
      variants.push_back(numLock);
      variants.push_back(numLock | LockMask);
    }
    return variants;
  }

  int grabKey(unsigned keycode, unsigned modifiers, Window window) {
    takeError();
    XGrabKey(d(), int(keycode), modifiers, window, False, GrabModeAsync, GrabModeAsync);
    return takeError();
  }

  void ungrabKey(unsigned keycode, unsigned modifiers, Window window) {
    XUngrabKey(d(), int(keycode), modifiers, window);
    takeError();
  }

  // Every lock variant of keycode + mask can be grabbed on the root window, and is released again.
  bool freeOnRoot(unsigned keycode, unsigned mask) {
    std::vector<unsigned> taken;
    bool free = true;
    for (unsigned variant : lockVariants()) {
      if (grabKey(keycode, mask | variant, root) != Success) {
        free = false;
        break;
      }
      taken.push_back(mask | variant);
    }
    for (unsigned grabbed : taken) {
      ungrabKey(keycode, grabbed, root);
    }
    return free;
  }

  void dropEvents() {
    while (XPending(d()) > 0) {
      XEvent event;
      XNextEvent(d(), &event);
    }
  }
};

KeyboardProbe::KeyboardProbe(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

KeyboardProbe::~KeyboardProbe() = default;

std::unique_ptr<KeyboardProbe> KeyboardProbe::open() {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  const char* name =
      gdkDisplay && GDK_IS_X11_DISPLAY(gdkDisplay) ? gdk_display_get_name(gdkDisplay) : nullptr;
  auto impl = std::make_unique<Impl>();
  impl->display.reset(XOpenDisplay(name));
  if (!impl->display || !attachErrorRecord(impl->d())) {
    return nullptr;
  }
  impl->root = DefaultRootWindow(impl->d());
  return std::unique_ptr<KeyboardProbe>(new KeyboardProbe(std::move(impl)));
}

bool KeyboardProbe::keyboardIsFree() {
  const int status = XGrabKeyboard(impl_->d(), impl_->focusWindow(), False, GrabModeAsync,
                                   GrabModeAsync, CurrentTime);
  if (status == GrabSuccess) {
    XUngrabKeyboard(impl_->d(), CurrentTime);
  }
  impl_->takeError();
  impl_->dropEvents();
  return status == GrabSuccess;
}

bool KeyboardProbe::combinationIsFree(unsigned keysym, ModifierFlags modifiers) {
  const unsigned keycode = XKeysymToKeycode(impl_->d(), keysym);
  if (keycode == 0) {
    return false;
  }
  return impl_->freeOnRoot(keycode, maskOf(modifiers));
}

bool KeyboardProbe::combinationIsHeld(unsigned keysym, ModifierFlags modifiers) {
  const unsigned keycode = XKeysymToKeycode(impl_->d(), keysym);
  if (keycode == 0) {
    return false;
  }
  const unsigned mask = maskOf(modifiers);
  const int error = impl_->grabKey(keycode, mask, impl_->root);
  if (error == Success) {
    impl_->ungrabKey(keycode, mask, impl_->root);
  }
  return error == BadAccess;
}

Task<bool> KeyboardProbe::grabbedKeyArrives(double bound) {
  Display* display = impl_->d();
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    co_return false;
  }
  const Window focus = impl_->focusWindow();
  unsigned keycode = 0;
  for (unsigned keysym : kArrivalKeys) {
    const unsigned candidate = XKeysymToKeycode(display, keysym);
    // The key is typed without modifiers: a grab of it on the root window would take it first.
    if (candidate == 0 || !impl_->freeOnRoot(candidate, 0)) {
      continue;
    }
    if (impl_->grabKey(candidate, AnyModifier, focus) == Success) {
      keycode = candidate;
      break;
    }
  }
  if (keycode == 0) {
    co_return false;
  }
  impl_->dropEvents();
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  XSync(display, False);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(bound));
  bool arrived = false;
  while (!arrived) {
    while (!arrived && XPending(display) > 0) {
      XEvent received;
      XNextEvent(display, &received);
      arrived = received.type == KeyPress && received.xkey.keycode == keycode;
    }
    if (arrived || Clock::now() >= deadline) {
      break;
    }
    co_await sleepFor(0.02);
  }
  impl_->ungrabKey(keycode, AnyModifier, focus);
  impl_->dropEvents();
  co_return arrived;
}

}  // namespace brindlet
