#include "Task.h"

namespace brindlet {

void launch(Task<void> task, std::function<void(std::exception_ptr)> finished) {
  auto handle = task.release();
  if (!handle) {
    if (finished) {
      finished(nullptr);
    }
    return;
  }
  // Always tell through the promise, so that the frame is freed when the body ends even when
  // nobody wants to know.
  handle.promise().setFinished(finished ? std::move(finished) : [](std::exception_ptr) {});
  handle.resume();
}

}  // namespace brindlet
