/*
 * Implements the application interface without an event loop: callbacks passed in are dropped, run
 * returns 0 at once, and isRunning and setIcon give false whatever was called before.
 */
#include "Application.h"

namespace brindlet {

struct Application::Impl {};

Application::Application() : impl_(std::make_unique<Impl>()) {}
Application::~Application() = default;
void Application::setOnFinishLaunching(std::function<void()>) {}
void Application::setOnReopen(std::function<void()>) {}
void Application::setOnWillTerminate(std::function<void()>) {}
int Application::run(int, char**, bool) {
  return 0;
}
void Application::terminate() {}
bool Application::isRunning() const {
  return false;
}
bool Application::setIcon(const std::string&) {
  return false;
}
void Application::showAlert(const std::string&) {}

}  // namespace brindlet
