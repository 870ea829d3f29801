#include "SelectedTextCapture.h"

#include <unistd.h>

#include "MainQueue.h"
#include "SystemSelectionSources.h"

namespace brindlet {
namespace {

constexpr double kStepSeconds = 0.05;
// 1.5 s for the shortcut's modifier keys to come up.
constexpr int kModifierWaits = 30;
// About one second for the selection to arrive.
constexpr int kPolls = 20;

}  // namespace

struct SelectedTextCapture::Fallback {
  int processId = 0;
  // Started because accessibility is off: a fallback that finds nothing asks for it.
  bool accessibilityWanted = false;
  int modifierWaits = 0;
  bool polling = false;
  int polls = 0;
  bool requestPending = false;
  std::optional<std::string> text;
  ScheduledWork nextStep;
  // Answers to requests of this run only.
  std::shared_ptr<bool> run = std::make_shared<bool>(true);
};

SelectedTextCapture::SelectedTextCapture(Callbacks callbacks)
    : SelectedTextCapture(std::move(callbacks), std::make_unique<SystemSelectionSources>()) {}

SelectedTextCapture::SelectedTextCapture(Callbacks callbacks,
                                         std::unique_ptr<SelectionSources> sources)
    : callbacks_(std::move(callbacks)), sources_(std::move(sources)) {}

SelectedTextCapture::~SelectedTextCapture() = default;

void SelectedTextCapture::collectSelectedText() {
  if (collectingText()) {
    return;
  }
  if (ownApplicationFrontmost()) {
    collectFromOwnPage();
    return;
  }
  auto processId = sources_->frontmostProcessId();
  if (!processId) {
    return;
  }
  // Without accessibility the selection may still be read from PRIMARY, which needs no
  // permission: only when that gives nothing is accessibility asked for.
  if (!sources_->accessibilityTrusted(false)) {
    startFallback(*processId, /*accessibilityWanted=*/true);
    return;
  }
  FocusedSelection focused = sources_->focusedSelection(*processId);
  switch (focused.kind) {
    case FocusedSelection::Kind::secure:
      report(SelectionError::Kind::selectOrdinary);
      return;
    case FocusedSelection::Kind::text:
      if (focused.text.empty()) {
        report(SelectionError::Kind::selectText);
      } else if (callbacks_.pinSelection) {
        callbacks_.pinSelection(focused.text);
      }
      return;
    case FocusedSelection::Kind::unreadable:
      startFallback(*processId, /*accessibilityWanted=*/false);
      return;
  }
}

bool SelectedTextCapture::ownApplicationFrontmost() {
  return sources_->frontmostProcessId() == int(getpid());
}

void SelectedTextCapture::collectFromOwnPage() {
  if (!callbacks_.readPageSelection) {
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  callbacks_.readPageSelection([this, alive](std::optional<std::string> text) {
    // An empty page selection does nothing at all.
    if (!alive.expired() && text && !text->empty() && callbacks_.pinSelection) {
      callbacks_.pinSelection(*text);
    }
  });
}

void SelectedTextCapture::startFallback(int processId, bool accessibilityWanted) {
  fallback_ = std::make_unique<Fallback>();
  fallback_->processId = processId;
  fallback_->accessibilityWanted = accessibilityWanted;
  fallback_->nextStep = MainQueue::async([this] { advanceFallback(); });
}

void SelectedTextCapture::advanceFallback() {
  Fallback& run = *fallback_;
  if (!run.polling) {
    if (sources_->commandModifiersDown() && run.modifierWaits < kModifierWaits) {
      ++run.modifierWaits;
      sleepThenAdvance();
      return;
    }
    // Another application came forward, or the keys never came up: give up without a word.
    if (sources_->frontmostProcessId() != run.processId || sources_->commandModifiersDown()) {
      endFallback();
      return;
    }
    run.polling = true;
    requestFallbackText();
    sleepThenAdvance();
    return;
  }

  ++run.polls;
  if (sources_->frontmostProcessId() != run.processId) {
    endFallback();
    return;
  }
  if (run.text && !run.text->empty()) {
    std::string text = std::move(*run.text);
    endFallback();
    if (callbacks_.pinSelection) {
      callbacks_.pinSelection(text);
    }
    return;
  }
  if (run.polls >= kPolls) {
    const bool askForAccessibility = run.accessibilityWanted;
    endFallback();
    if (askForAccessibility) {
      // The next press can then read the focused element.
      sources_->accessibilityTrusted(true);
      report(SelectionError::Kind::accessibility);
    } else {
      report(SelectionError::Kind::noTextCopied);
    }
    return;
  }
  if (!run.requestPending) {
    requestFallbackText();  // the last answer was empty: ask again
  }
  sleepThenAdvance();
}

void SelectedTextCapture::requestFallbackText() {
  fallback_->requestPending = true;
  std::weak_ptr<bool> run = fallback_->run;
  sources_->requestSelectedText([this, run](std::optional<std::string> text) {
    if (run.expired()) {
      return;
    }
    fallback_->requestPending = false;
    fallback_->text = std::move(text);
  });
}

void SelectedTextCapture::sleepThenAdvance() {
  fallback_->nextStep = MainQueue::asyncAfter(kStepSeconds, [this] { advanceFallback(); });
}

void SelectedTextCapture::endFallback() {
  fallback_.reset();
}

void SelectedTextCapture::report(SelectionError::Kind kind) {
  if (callbacks_.selectionError) {
    callbacks_.selectionError(SelectionError(kind));
  }
}

}  // namespace brindlet
