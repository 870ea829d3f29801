#include <cstdio>
#include <cstdlib>

#include "AppDelegate.h"
#include "AppError.h"
#include "Application.h"

namespace brindlet {

void AppDelegate::fatal(const std::exception& error) {
  startupFailed_ = true;
  const auto* appError = dynamic_cast<const AppError*>(&error);
  const std::string rendering = appError != nullptr ? appError->debugDescription() : error.what();
  std::fprintf(stderr, "Brindlet: %s\n", rendering.c_str());
  std::fflush(nullptr);
  if (mode_.exitsOnFatalError) {
    // The self-checks read the exit status; nothing is cleaned up.
    std::_Exit(1);
  }
  application_.showAlert(error.what());
  application_.terminate();
}

}  // namespace brindlet
