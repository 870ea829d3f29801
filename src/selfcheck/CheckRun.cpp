/*
 * Runs a task through launch and forwards the exception it ends with to fatal, wrapping anything
 * not derived from std::exception in a std::runtime_error.
 */
#include "CheckRun.h"

#include <stdexcept>

#include "ShellDoor.h"

namespace brindlet {

void runCheck(ShellDoor& delegate, Task<> body) {
  launch(std::move(body), [&delegate](std::exception_ptr error) {
    if (!error) {
      return;
    }
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& failure) {
      delegate.fatal(failure);
    } catch (...) {
      delegate.fatal(std::runtime_error("Unknown error"));
    }
  });
}

}  // namespace brindlet
