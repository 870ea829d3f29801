#pragma once

// System-wide hot keys: passive key grabs on the root window of GDK's display. Every grab is
// made for the combination and for its CapsLock and NumLock variants, so the locks never stop
// a shortcut. The X server refuses a combination another client grabs (BadAccess) but not a
// second grab by this client, so the registry also keeps a table of every combination it holds
// and refuses those itself. One registry per display, shared by whoever holds it.

#include <cstdint>
#include <functional>
#include <memory>

#include "EventMonitor.h"

namespace brindlet {

class HotKeyRegistry : public std::enable_shared_from_this<HotKeyRegistry> {
 public:
  // Statuses of registerHotKey.
  static constexpr int noErr = 0;
  // The combination is taken: by another client's grab, or by an earlier registration here.
  static constexpr int hotKeyExistsErr = -9878;
  // No key of the current keyboard layout produces the keysym.
  static constexpr int paramErr = -50;
  // Any other X error is reported as -(1000 + the X error code).

  using PressHandler = std::function<void(std::uint32_t id)>;
  // A registration lost after a keyboard layout change (another client holds the key it moved
  // to), with the status the new grab failed with. It is unregistered by then.
  using LostHandler = std::function<void(int status)>;

  // One registered hot key. Destroying it (or reset()) releases the grabs; outliving the
  // registry is fine.
  class Registration {
   public:
    Registration() = default;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    ~Registration();
    void reset();
    explicit operator bool() const { return entry_ != 0; }

   private:
    friend class HotKeyRegistry;
    Registration(std::weak_ptr<HotKeyRegistry> registry, std::uint64_t entry)
        : registry_(std::move(registry)), entry_(entry) {}
    std::weak_ptr<HotKeyRegistry> registry_;
    std::uint64_t entry_ = 0;
  };

  struct Result {
    int status = noErr;
    Registration registration;  // empty unless status is noErr
  };

  // The registry of GDK's default display: the one alive, else a new one. Null without an
  // X11 display.
  static std::shared_ptr<HotKeyRegistry> forDefaultDisplay();

  HotKeyRegistry(const HotKeyRegistry&) = delete;
  HotKeyRegistry& operator=(const HotKeyRegistry&) = delete;
  ~HotKeyRegistry();

  // Grabs keysym + modifiers. Each press (not its auto-repeats) calls onPress with id on the
  // main thread; onLost is called once if a layout change loses the grab.
  [[nodiscard]] Result registerHotKey(unsigned keysym, ModifierFlags modifiers, std::uint32_t id,
                                      PressHandler onPress, LostHandler onLost = {});

  // How many hot keys are registered now (all holders together).
  std::size_t count() const;

 private:
  struct Impl;
  explicit HotKeyRegistry(std::unique_ptr<Impl> impl);
  void unregister(std::uint64_t entry);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
