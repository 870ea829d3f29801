#pragma once

// The two holder templates: UniqueHandle for resources with one owner and a free function,
// RefHandle for reference-counted ones. GLibHolders.h and GObjectPtr.h name their instances.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace brindlet {

// Calls a free function (g_free, g_dir_close, XFree...) on a non-null pointer.
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* resource) const noexcept {
    Free(resource);
  }
};

// The single owner of a resource released by `Free`.
template <typename T, auto Free>
using UniqueHandle = std::unique_ptr<T, FreeWith<Free>>;

// Reference counting through plain functions. Sink takes over a floating reference; kinds
// without floating references leave it out.
template <auto Ref, auto Unref, auto Sink = nullptr>
struct RefCounting {
  template <typename T>
  static void ref(T* resource) {
    Ref(resource);
  }
  template <typename T>
  static void unref(T* resource) {
    Unref(resource);
  }
  static constexpr bool sinks = !std::is_same_v<decltype(Sink), std::nullptr_t>;
  template <typename T>
  static void sink(T* resource) {
    if constexpr (sinks) {
      Sink(resource);
    }
  }
};

// Owns one reference to a reference-counted resource; copies add a reference.
template <typename T, typename Counting>
class RefHandle {
 public:
  RefHandle() = default;
  // Takes over a reference the caller already owns (a "transfer full" return value).
  static RefHandle adopt(T* resource) { return RefHandle(resource); }
  // Adds a reference of our own (a "transfer none" return value).
  static RefHandle retain(T* resource) {
    if (resource) {
      Counting::ref(resource);
    }
    return RefHandle(resource);
  }
  // Sinks a floating reference (new widgets, GVariant constructors) or adds one.
  static RefHandle sink(T* resource) requires(Counting::sinks) {
    if (resource) {
      Counting::sink(resource);
    }
    return RefHandle(resource);
  }

  RefHandle(const RefHandle& other) : resource_(other.resource_) {
    if (resource_) {
      Counting::ref(resource_);
    }
  }
  RefHandle(RefHandle&& other) noexcept : resource_(std::exchange(other.resource_, nullptr)) {}
  RefHandle& operator=(RefHandle other) noexcept {
    std::swap(resource_, other.resource_);
    return *this;
  }
  ~RefHandle() { reset(); }

  void reset() {
    if (resource_) {
      Counting::unref(std::exchange(resource_, nullptr));
    }
  }
  T* get() const { return resource_; }
  T* operator->() const { return resource_; }
  explicit operator bool() const { return resource_ != nullptr; }

 private:
  explicit RefHandle(T* resource) : resource_(resource) {}
  T* resource_ = nullptr;
};

}  // namespace brindlet
