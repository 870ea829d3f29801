#include "HotKeyRegistry.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <map>
#include <vector>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

constexpr const char* registryDataKey = "brindlet-hot-key-registry";

// The modifier bits a grab names exactly; the lock bits are covered by extra grabs instead.
constexpr unsigned allModifierBits =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

unsigned xModifiersOf(const ModifierFlags& flags) {
  return (flags.control ? unsigned(ControlMask) : 0U) | (flags.alt ? unsigned(Mod1Mask) : 0U) |
         (flags.shift ? unsigned(ShiftMask) : 0U) | (flags.meta ? unsigned(Mod4Mask) : 0U);
}

int statusOfXError(int errorCode) {
  if (errorCode == Success) {
    return HotKeyRegistry::noErr;
  }
  if (errorCode == BadAccess) {
    return HotKeyRegistry::hotKeyExistsErr;
  }
  return -(1000 + errorCode);
}

struct Grab {
  unsigned keycode = 0;
  unsigned modifiers = 0;  // including the lock bits of this variant
};

struct Entry {
  unsigned keysym = 0;
  unsigned modifiers = 0;  // X modifier mask without lock bits
  std::uint32_t id = 0;
  HotKeyRegistry::PressHandler onPress;
  HotKeyRegistry::LostHandler onLost;
  std::vector<unsigned> keycodes;
  std::vector<Grab> grabs;
  // A press seen and its release not yet: further presses are auto-repeats.
  bool down = false;
};

}  // namespace

struct HotKeyRegistry::Impl {
  GObjectPtr<GdkDisplay> display;
  Display* xdisplay = nullptr;
  GdkWindow* rootWindow = nullptr;  // owned by GDK for the display's life
  Window root = 0;
  unsigned numLockMask = 0;
  std::map<std::uint64_t, Entry> entries;
  std::uint64_t nextEntry = 1;
  SignalConnection keysChanged;
  bool filterInstalled = false;

  std::vector<unsigned> lockVariants() const {
    std::vector<unsigned> variants{0, LockMask};
    if (numLockMask != 0 && numLockMask != LockMask) {
      variants.push_back(numLockMask);
      variants.push_back(numLockMask | LockMask);
    }
    return variants;
  }

  unsigned ignoredBits() const { return LockMask | numLockMask; }

  void readNumLockMask() {
    numLockMask = XkbKeysymToModifiers(xdisplay, XK_Num_Lock) & allModifierBits;
  }

  // The keys that produce keysym, in the first layout group that has it.
  std::vector<unsigned> keycodesFor(unsigned keysym) const {
    std::vector<unsigned> keycodes;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(display.get());
    if (gdk_keymap_get_entries_for_keyval(keymap, keysym, &keys, &count) && count > 0) {
      UniqueHandle<GdkKeymapKey, g_free> holder(keys);
      gint group = keys[0].group;
      for (gint i = 1; i < count; ++i) {
        group = std::min(group, keys[i].group);
      }
      for (gint i = 0; i < count; ++i) {
        if (keys[i].group == group &&
            std::find(keycodes.begin(), keycodes.end(), keys[i].keycode) == keycodes.end()) {
          keycodes.push_back(keys[i].keycode);
        }
      }
    }
    return keycodes;
  }

  bool heldElsewhere(unsigned keysym, unsigned modifiers, const std::vector<unsigned>& keycodes,
                     std::uint64_t except) const {
    for (const auto& [key, entry] : entries) {
      if (key == except || entry.modifiers != modifiers) {
        continue;
      }
      if (entry.keysym == keysym) {
        return true;
      }
      for (unsigned keycode : keycodes) {
        if (std::find(entry.keycodes.begin(), entry.keycodes.end(), keycode) !=
            entry.keycodes.end()) {
          return true;
        }
      }
    }
    return false;
  }

  // Grabs every key and lock variant; on the first refusal releases what it took.
  int grab(Entry& entry) {
    for (unsigned keycode : entry.keycodes) {
      for (unsigned variant : lockVariants()) {
        const Grab variantGrab{keycode, entry.modifiers | variant};
        gdk_x11_display_error_trap_push(display.get());
        XGrabKey(xdisplay, int(variantGrab.keycode), variantGrab.modifiers, root, False,
                 GrabModeAsync, GrabModeAsync);
        const int error = gdk_x11_display_error_trap_pop(display.get());
        if (error != Success) {
          ungrab(entry);
          return statusOfXError(error);
        }
        entry.grabs.push_back(variantGrab);
      }
    }
    return noErr;
  }

  void ungrab(Entry& entry) {
    if (entry.grabs.empty()) {
      return;
    }
    gdk_x11_display_error_trap_push(display.get());
    for (const Grab& grab : entry.grabs) {
      XUngrabKey(xdisplay, int(grab.keycode), grab.modifiers, root);
    }
    // A round trip, so the combination is free for other clients once we return.
    XSync(xdisplay, False);
    gdk_x11_display_error_trap_pop_ignored(display.get());
    entry.grabs.clear();
  }

  // The layout changed: the same keysyms may sit on other keys now. A key that did not move
  // keeps its grab: released even for a moment, a press made meanwhile would go to another window.
  void regrabAll() {
    const std::vector<unsigned> variantsBefore = lockVariants();
    readNumLockMask();
    const bool locksMoved = lockVariants() != variantsBefore;
    // Every moved key is let go first: one entry's new key may be another's old one.
    std::vector<std::pair<std::uint64_t, std::vector<unsigned>>> moved;
    for (auto& [key, entry] : entries) {
      std::vector<unsigned> keycodes = keycodesFor(entry.keysym);
      if (locksMoved || keycodes != entry.keycodes) {
        ungrab(entry);
        moved.emplace_back(key, std::move(keycodes));
      }
    }
    std::vector<std::pair<HotKeyRegistry::LostHandler, int>> lost;
    for (auto& [key, keycodes] : moved) {
      Entry& entry = entries.at(key);
      entry.down = false;
      entry.keycodes = std::move(keycodes);
      // A keysym no key produces now waits, silent, for a layout that has it again.
      const int status = grab(entry);
      if (status != HotKeyRegistry::noErr) {
        // Another client holds the key it moved to: no longer ours.
        lost.emplace_back(std::move(entry.onLost), status);
        entries.erase(key);
      }
    }
    // Last: a handler may register or unregister.
    for (auto& [onLost, status] : lost) {
      if (onLost) {
        onLost(status);
      }
    }
  }

  GdkFilterReturn filter(const XEvent& event) {
    if ((event.type != KeyPress && event.type != KeyRelease) || event.xkey.window != root) {
      return GDK_FILTER_CONTINUE;
    }
    const unsigned keycode = event.xkey.keycode;
    if (event.type == KeyRelease) {
      bool ours = false;
      for (auto& [key, entry] : entries) {
        if (std::find(entry.keycodes.begin(), entry.keycodes.end(), keycode) !=
            entry.keycodes.end()) {
          entry.down = false;
          ours = true;
        }
      }
      return ours ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
    }
    const unsigned modifiers = event.xkey.state & allModifierBits & ~ignoredBits();
    for (auto& [key, entry] : entries) {
      if (entry.modifiers != modifiers || std::find(entry.keycodes.begin(), entry.keycodes.end(),
                                                    keycode) == entry.keycodes.end()) {
        continue;
      }
      if (entry.down) {
        return GDK_FILTER_REMOVE;
      }
      entry.down = true;
      // The handler may unregister this entry or release the registry: touch nothing after it.
      const PressHandler onPress = entry.onPress;
      const std::uint32_t id = entry.id;
      if (onPress) {
        onPress(id);
      }
      return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
  }

  static GdkFilterReturn filterThunk(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    return static_cast<Impl*>(self)->filter(*static_cast<XEvent*>(static_cast<void*>(xevent)));
  }
};

// --- Registration ---

HotKeyRegistry::Registration::Registration(Registration&& other) noexcept
    : registry_(std::move(other.registry_)), entry_(std::exchange(other.entry_, 0)) {}

HotKeyRegistry::Registration& HotKeyRegistry::Registration::operator=(
    Registration&& other) noexcept {
  if (this != &other) {
    reset();
    registry_ = std::move(other.registry_);
    entry_ = std::exchange(other.entry_, 0);
  }
  return *this;
}

HotKeyRegistry::Registration::~Registration() {
  reset();
}

void HotKeyRegistry::Registration::reset() {
  if (entry_ != 0) {
    if (auto registry = registry_.lock()) {
      registry->unregister(entry_);
    }
  }
  entry_ = 0;
  registry_.reset();
}

// --- Registry ---

std::shared_ptr<HotKeyRegistry> HotKeyRegistry::forDefaultDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return nullptr;
  }
  // The display carries a weak reference, so every holder in the process shares one table
  // while any of them is alive.
  auto* known = static_cast<std::weak_ptr<HotKeyRegistry>*>(
      g_object_get_data(G_OBJECT(display), registryDataKey));
  if (known != nullptr) {
    if (auto alive = known->lock()) {
      return alive;
    }
  }
  auto impl = std::make_unique<Impl>();
  impl->display = GObjectPtr<GdkDisplay>::retain(display);
  impl->xdisplay = gdk_x11_display_get_xdisplay(display);
  impl->rootWindow = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  impl->root = gdk_x11_window_get_xid(impl->rootWindow);
  impl->readNumLockMask();
  std::shared_ptr<HotKeyRegistry> registry(new HotKeyRegistry(std::move(impl)));
  g_object_set_data_full(
      G_OBJECT(display), registryDataKey, new std::weak_ptr<HotKeyRegistry>(registry),
      [](gpointer data) { delete static_cast<std::weak_ptr<HotKeyRegistry>*>(data); });
  return registry;
}

HotKeyRegistry::HotKeyRegistry(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  gdk_window_add_filter(impl_->rootWindow, &Impl::filterThunk, impl_.get());
  impl_->filterInstalled = true;
  GdkKeymap* keymap = gdk_keymap_get_for_display(impl_->display.get());
  impl_->keysChanged = SignalConnection(
      keymap,
      g_signal_connect_swapped(keymap, "keys-changed",
                               G_CALLBACK(+[](Impl* self) { self->regrabAll(); }), impl_.get()));
}

HotKeyRegistry::~HotKeyRegistry() {
  impl_->keysChanged.disconnect();
  for (auto& [key, entry] : impl_->entries) {
    impl_->ungrab(entry);
  }
  impl_->entries.clear();
  if (impl_->filterInstalled) {
    gdk_window_remove_filter(impl_->rootWindow, &Impl::filterThunk, impl_.get());
  }
  XFlush(impl_->xdisplay);
}

HotKeyRegistry::Result HotKeyRegistry::registerHotKey(unsigned keysym, ModifierFlags modifiers,
                                                      std::uint32_t id, PressHandler onPress,
                                                      LostHandler onLost) {
  Entry entry;
  entry.keysym = keysym;
  entry.modifiers = xModifiersOf(modifiers);
  entry.id = id;
  entry.onPress = std::move(onPress);
  entry.onLost = std::move(onLost);
  entry.keycodes = impl_->keycodesFor(keysym);
  if (entry.keycodes.empty()) {
    return Result{paramErr, {}};
  }
  if (impl_->heldElsewhere(keysym, entry.modifiers, entry.keycodes, 0)) {
    return Result{hotKeyExistsErr, {}};
  }
  const int status = impl_->grab(entry);
  if (status != noErr) {
    return Result{status, {}};
  }
  const std::uint64_t key = impl_->nextEntry++;
  impl_->entries.emplace(key, std::move(entry));
  return Result{noErr, Registration(weak_from_this(), key)};
}

std::size_t HotKeyRegistry::count() const {
  return impl_->entries.size();
}

void HotKeyRegistry::unregister(std::uint64_t key) {
  auto found = impl_->entries.find(key);
  if (found == impl_->entries.end()) {
    return;
  }
  impl_->ungrab(found->second);
  impl_->entries.erase(found);
}

}  // namespace brindlet
