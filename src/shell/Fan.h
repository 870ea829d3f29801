#pragma once

// The note fan: its panel at the top of a screen, reveal and the four-second peek, collapse
// with the delayed hide, the dismissal timer with its keep-open test, pin, the open shortcut,
// screen changes and sleep.

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "CardGeometry.h"
#include "Desktop.h"
#include "MainQueue.h"

namespace brindlet {

class NotePanel;
class PanelWindowWatch;
class WebView;

class Fan {
 public:
  // What the fan asks of the other concerns as it opens and closes.
  struct Neighbours {
    std::function<void()> stopArming;        // edge hover: the fan opened or closed meanwhile
    std::function<void()> pointerLeft;       // the page hears the pointer is gone
    std::function<bool()> holdsPanel;        // edge hover or an armed drop keeps the panel up
    std::function<void()> disarmDropTarget;  //
    std::function<bool()> dropHovering;      //
    std::function<void()> closeTray;         //
    std::function<bool()> trayOpen;          //
    std::function<std::span<const fan::CardHitArea>()> cardHitAreas;
    std::function<void()> clearMaterials;   // the hidden fan shows no blur
    std::function<void(bool focus)> state;  // the state push
    std::function<void()> setupMenu;        // menus follow the fan outside testing mode
    std::function<bool()> reducedMotion;
    // The panel came to the front without the focus: a window of ours that has it stays above.
    std::function<void()> raisedWithoutFocus;
  };

  Fan(Desktop& desktop, bool testing);
  Fan(const Fan&) = delete;
  Fan& operator=(const Fan&) = delete;
  ~Fan();

  void setNeighbours(Neighbours neighbours) { neighbours_ = std::move(neighbours); }
  // A hidden, transparent utility panel holding the fan's page, shown by the first reveal.
  void buildPanel(std::unique_ptr<WebView> view);
  NotePanel* panel() const { return panel_.get(); }
  WebView* view() const { return view_.get(); }

  bool expanded() const { return expanded_; }
  bool pinned() const { return pinned_; }
  // The flag alone, with no reveal or collapse (the status-icon self-check draws both symbols).
  void setPinned(bool pinned) { pinned_ = pinned; }
  // Ends a peek at once (the self-checks start each dismissal from no peek).
  void clearPeek() { peekUntil_ = -1e300; }
  // Seconds until the arrival peek ends (negative once it has).
  double peekRemaining() const;
  bool previewing() const { return previewing_; }
  bool composing() const { return composing_; }
  bool dragging() const { return dragging_; }
  void setPreviewing(bool previewing) { previewing_ = previewing; }
  void setComposing(bool composing) { composing_ = composing; }
  void setDragging(bool dragging) { dragging_ = dragging; }
  // The screen the fan stands on: its own, else the main one, else the first.
  std::optional<Screen> activeScreen() const;
  std::optional<Screen> screenAtPointer() const;
  // The application that was frontmost before the fan took focus (an X window id).
  std::optional<unsigned long> previousApplication() const { return previousApplication_; }

  void sizePanel();
  void reveal(bool focus, bool peek);
  void collapse();
  void scheduleDismiss();
  // A key went down: the fan stays open until the pointer moves.
  void cancelDismiss() { dismiss_.cancel(); }
  bool dismissPending() const { return dismiss_.isPending(); }
  bool keepOpenAtPointer();
  void toggleRailFromShortcut();
  void pinNotes();
  void chooseScreenIfHidden();
  void screenChanged();
  // screenChanged() on every change of the desktop's screens, from now on (the observer of
  // start-up's last step), until stopFollowingScreenChanges().
  void followScreenChanges();
  void stopFollowingScreenChanges() { screenChanges_.reset(); }
  void willSleep();

  // Edge hover and drop arming show the panel on `screen` without opening the fan (taking the
  // mouse only for a drop), or hide it again.
  void showForArming(const Screen& screen, bool takesMouse = false);
  void hideUnlessExpanded();

  // The self-checks replace the dismissal timer's pointer and buttons with fixed answers.
  void setDismissalProbes(std::function<Point()> pointer, std::function<unsigned()> buttons);
  // Shut-down: no timer of the fan fires any more.
  void stop();
  // Detaches the page from the panel before either goes.
  void close();

 private:
  void hideAfterCollapse();
  void takeCurrentScreenAtPointer();
  // The panel lost the keyboard focus (another window took it).
  void panelResignedKey();

  Desktop& desktop_;
  const bool testing_;
  Neighbours neighbours_;
  std::unique_ptr<NotePanel> panel_;
  std::unique_ptr<WebView> view_;
  std::unique_ptr<PanelWindowWatch> focusWatch_;
  bool previewing_ = false;
  bool composing_ = false;
  bool expanded_ = false;
  bool pinned_ = false;
  bool dragging_ = false;
  std::optional<Screen> currentScreen_;
  double peekUntil_ = -1e300;  // monotonic seconds; the distant past
  ScheduledWork dismiss_;
  ScheduledWork hideWork_;
  std::optional<unsigned long> previousApplication_;
  std::function<Point()> dismissalPointer_;
  std::function<unsigned()> dismissalButtons_;
  Observation screenChanges_;
};

}  // namespace brindlet
