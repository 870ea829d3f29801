#pragma once

// Waiting until a shown page has drawn what it holds now (its next two animation frames).

#include <gtest/gtest.h>

#include <memory>

#include "MainLoopRun.h"
#include "WebView.h"

namespace brindlet::testing {

inline ::testing::AssertionResult pageDrawn(WebView& view, double seconds = 10) {
  // Shared with the callback, which may come after a wait that timed out.
  auto drawn = std::make_shared<bool>(false);
  view.afterNextPaint([drawn] { *drawn = true; });
  if (!runUntil([&] { return *drawn; }, seconds)) {
    return ::testing::AssertionFailure() << "the page drew no frame";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace brindlet::testing
