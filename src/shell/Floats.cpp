/*
 * Opens, fills, moves and closes the floating note windows. floats_ maps a note's id to the
 * session that owns its window, page and blur. A closed session leaves the map at once but waits
 * in retiring_ for a later main-queue turn before it is destroyed. Content goes from the stores to
 * the pages: syncFloats() walks the open ids, and sendFloatNote() builds the message for a page
 * that is ready. A window drag needs two steps, a mouse-down kept by windowMouseEvent() and then
 * moveFloat().
 */
#include "Floats.h"

#include "AppearanceMaterial.h"
#include "Bridge.h"
#include "BridgeMessages.h"
#include "FanControl.h"
#include "FanViews.h"
#include "FloatGeometry.h"
#include "FloatSession.h"
#include "NoteTransfer.h"
#include "PanelMoveDrag.h"
#include "PanelWindowing.h"
#include "PointerControl.h"
#include "PreviewCache.h"
#include "ReducedMotion.h"
#include "SessionStore.h"
#include "ShellState.h"
#include "StoreError.h"

namespace brindlet {

namespace {

// The paper appearance draws its own background: the blur stays hidden.
void applyAppearance(FloatSession& session, const std::string& appearance) {
  session.material->setAppearance(materialAppearance(appearance));
  session.material->setAlpha(appearance == "paper" ? 0 : 1);
}

}  // namespace

FloatSession::~FloatSession() {
  material.reset();
  materialLayer.reset();
  // Members are destroyed in reverse order, the view before the panel, so the panel must let go of
  // the view here, while both exist. A session that never got a window has no panel.
  if (panel) {
    panel->setContent(nullptr);
  }
}

Floats::Floats(Bridge& bridge, const FanControl& fan, const FanViews& fanViews, SessionStore& notes,
               const ShellState& state, PreviewCache& previews, NoteTransfer& transfer,
               Desktop& desktop, PointerControl& pointer)
    : bridge_(bridge),
      fan_(fan),
      fanViews_(fanViews),
      notes_(notes),
      state_(state),
      previews_(previews),
      transfer_(transfer),
      desktop_(desktop),
      pointer_(pointer) {}

Floats::~Floats() {
  // closeFloat() only queues the final teardown, so it is run here directly while the members it
  // uses still exist.
  closeAllFloats();
  retireClosed();
}

void Floats::openFloat(const std::string& id) {
  // Looked up first, so that an unknown id throws before another float is closed to make room.
  const InboxItem item = notes_.item(id);
  if (const auto open = floats_.find(id); open != floats_.end()) {
    open->second->panel->orderFrontRegardless();
    return;
  }
  if (floats_.size() >= floats::kMostOpen) {
    // The first entry of the map is the one with the lowest id in string order, which need not be
    // the oldest float.
    closeFloat(floats_.begin()->first);
  }
  pointer_.startLocalObservation();
  const Size size = floats::windowSize(item.text.has_value(), item.width, item.height);
  const Rect visible =
      fan_.activeScreen() ? fan_.activeScreen()->visibleFrame : Rect{0, 0, size.width, size.height};
  // The offset counts the floats already open, without this one: the first passes 0, and a ninth
  // passes 7, since one was closed to make room.
  const Point origin =
      floats::windowOrigin(visible, size, floats::cascadeOffset(int(floats_.size())));

  auto session = std::make_unique<FloatSession>();
  session->id = id;
  session->fileHold = notes_.hold(item);
  session->panel = std::make_unique<NotePanel>(Rect{origin.x, origin.y, size.width, size.height});
  session->panel->setKeyboardAccess(true);
  session->panel->setTitle(item.title);
  session->materialLayer = std::make_unique<MaterialLayer>(*session->panel);
  session->material =
      std::make_unique<MaterialView>(*session->materialLayer, floats::kCornerRadius);
  session->material->setFrame({0, 0, size.width, size.height});
  session->material->setCornerRadius(floats::kCornerRadius);
  applyAppearance(*session, state_.appearance());
  // Shares the fan's web process: eight floats cost no eight more processes.
  session->web = bridge_.makeWebView("float", fanViews_.view());
  bridge_.attach(*session->web, SenderRole::floatNote);
  session->panel->setContent(session->web.get());
  // The window manager closing the window closes the float.
  session->panel->setOnCloseRequest([this, id] { closeFloat(id); });
  // Taken before the move, which leaves `session` null. The session is in the map by the time its
  // window is raised.
  NotePanel& panel = *session->panel;
  floats_[id] = std::move(session);
  panel.orderFrontRegardless();
}

void Floats::closeFloat(const std::string& id) {
  auto found = floats_.find(id);
  if (found == floats_.end()) {
    return;
  }
  std::unique_ptr<FloatSession> session = std::move(found->second);
  // `id` may refer to the very key erased here, as when openFloat() makes room, so it must not be
  // read after this line.
  floats_.erase(found);
  // The hold on the note's file ends with the close itself and does not wait for the later
  // teardown.
  session->fileHold.release();
  bridge_.detach(*session->web);
  session->web->unregisterMessageHandler();
  session->panel->orderOut();
  // The page may be the one asking to close: its view goes on a later turn, not from inside
  // its own message.
  retiring_.push_back(std::move(session));
  retire_ = MainQueue::async([this] { retireClosed(); });
}

void Floats::retireClosed() {
  // retiring_ is emptied before the walk, so a session added during it goes into the new list and
  // does not disturb this one. The sessions themselves are destroyed when the loop ends.
  for (auto& session : std::exchange(retiring_, {})) {
    session->panel->setContent(nullptr);
    session->material.reset();
    session->materialLayer.reset();
    session->panel->close();
  }
}

void Floats::closeAllFloats() {
  // A copy of the ids, because closeFloat() erases from the map being walked.
  std::vector<std::string> ids = openIDs();
  for (const auto& id : ids) {
    closeFloat(id);
  }
}

void Floats::moveFloat(const std::string& id) {
  auto found = floats_.find(id);
  // The page's request arrives some time after the press, so the button must still be down;
  // otherwise the window would start following a pointer that has let go.
  if (found == floats_.end() || !found->second->mouseDown ||
      (desktop_.pressedMouseButtons() & kLeftMouseButton) == 0) {
    return;
  }
  beginPanelMoveDrag(*found->second->panel, *found->second->mouseDown);
}

void Floats::resizeFloat(const std::string& id, double delta) {
  auto found = floats_.find(id);
  if (found == floats_.end()) {
    return;
  }
  FloatSession& session = *found->second;
  const Rect frame = floats::resizedFrame(session.panel->frame(), delta);
  session.panel->setFrame(frame);
  // The blur has its own frame, measured from the panel's corner, and must be given each new size.
  session.material->setFrame({0, 0, frame.width, frame.height});
}

void Floats::setFloatOpacity(const std::string& id, double opacity) {
  auto found = floats_.find(id);
  if (found == floats_.end()) {
    return;
  }
  // The clamped value is kept because sendFloatNote() also reports it to the page.
  found->second->opacity = floats::clampedOpacity(opacity);
  setPanelAlpha(*found->second->panel, found->second->opacity);
}

void Floats::syncFloats() {
  transfer_.keepFullPreviews(notes_.items());
  for (const auto& id : openIDs()) {
    // Looked up again for each id, so a float closed during the walk is skipped.
    auto found = floats_.find(id);
    if (found == floats_.end()) {
      continue;
    }
    applyAppearance(*found->second, state_.appearance());
    sendFloatNote(id);
  }
}

void Floats::sendFloatNote(const std::string& id) {
  auto found = floats_.find(id);
  // Nothing is queued for a page that is not ready; the note reaches it only through a later call.
  if (found == floats_.end() || !bridge_.isReady(*found->second->web)) {
    return;
  }
  InboxItem item;
  try {
    item = notes_.item(id);
  } catch (const StoreError&) {
    // The note is gone from the store: the float keeps what it last showed.
    return;
  }
  // The last two fields start empty, and at most one is filled below: the text, or else the
  // thumbnail.
  NoteSummary note{item.id,     item.kind(),  item.title,  item.width,
                   item.height, std::nullopt, std::nullopt};
  if (item.text) {
    note.text = item.text;
  } else {
    // Nothing while the thumbnail is being made; the push that follows it sends the note again.
    note.preview = previews_.thumbnail(item.fileURL);
  }
  FloatSession& session = *found->second;
  const bool reduced = reducedMotion();
  bridge_.sendText(
      floatNoteMessage(note, state_.appearance(), state_.locale(), reduced, session.opacity),
      session.web.get());
  // The page shows the thumbnail until the window outgrows it: the full picture follows it.
  if (item.text || note.preview) {
    transfer_.loadFullPreview(item, session.web.get());
  }
}

std::optional<std::string> Floats::floatID(const WebView& view) const {
  for (const auto& [id, session] : floats_) {
    if (session->web.get() == &view) {
      return id;
    }
  }
  return std::nullopt;
}

void Floats::windowMouseEvent(const LocalEvent& event) {
  if (event.kind == EventKind::leftMouseDown && event.window != nullptr) {
    for (auto& [id, session] : floats_) {
      if (windowIdentity(*session->panel) == event.window) {
        session->mouseDown = event;
      }
    }
  } else if (event.kind == EventKind::leftMouseUp) {
    // The release is not matched to a window, so every float forgets its press and an old one
    // cannot start a drag.
    for (auto& [id, session] : floats_) {
      session->mouseDown.reset();
    }
  }
}

std::vector<std::string> Floats::openIDs() const {
  std::vector<std::string> ids;
  for (const auto& [id, session] : floats_) {
    ids.push_back(id);
  }
  return ids;
}

const FloatSession* Floats::session(const std::string& id) const {
  // The pointer is borrowed: once the float is closed, its session lasts only until retireClosed()
  // runs.
  const auto found = floats_.find(id);
  return found == floats_.end() ? nullptr : found->second.get();
}

}  // namespace brindlet
