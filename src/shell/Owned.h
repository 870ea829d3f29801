#pragma once

#include <memory>
#include <utility>

namespace brindlet {

// A unique owner whose deleter is fixed where the object is made, so a field may hold a type
// that is only declared where the field is (services and views filled in by later work).
template <typename T>
struct LateDeleter {
  void (*destroy)(T*) = nullptr;
  void operator()(T* object) const {
    if (destroy != nullptr) {
      destroy(object);
    }
  }
};

template <typename T>
using Owned = std::unique_ptr<T, LateDeleter<T>>;

template <typename T, typename... Args>
Owned<T> makeOwned(Args&&... args) {
  return Owned<T>(new T(std::forward<Args>(args)...),
                  LateDeleter<T>{[](T* object) { delete object; }});
}

}  // namespace brindlet
