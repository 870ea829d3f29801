/*
 * Counts how often XdndSelection gains an owner, from XFixes events on the private connection. The
 * constructor interns the atom, subscribes the handler and then asks for owner changes; the
 * handler raises the count before it calls the listener.
 */
#include "DragPasteboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "PrivateXConnection.h"

namespace brindlet {

struct DragPasteboard::Impl {
  std::shared_ptr<PrivateXConnection> connection;
  Atom selection = None;
  long count = 0;
  std::function<void()> onChange;
  // Declared after the connection, so destruction drops both holders before the reference to the
  // connection they came from.
  PrivateXConnection::Subscription subscription;
  PrivateXConnection::Selection ownerChanges;

  void onEvent(const XEvent& event) {
    int base = connection->xfixesEventBase();
    // The server assigns XFixes its event numbers, so the type is compared with base plus offset;
    // a negative base matches nothing.
    if (base < 0 || event.type != base + XFixesSelectionNotify) {
      return;
    }
    const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (notify.selection == selection && notify.subtype == XFixesSetSelectionOwnerNotify &&
        notify.owner != None) {
      ++count;
      if (onChange) {
        onChange();
      }
    }
  }
};

DragPasteboard::DragPasteboard(std::shared_ptr<PrivateXConnection> connection)
    : impl_(std::make_unique<Impl>()) {
  impl_->connection = std::move(connection);
  if (!impl_->connection) {
    return;
  }
  impl_->selection = XInternAtom(impl_->connection->display(), "XdndSelection", False);
  Impl* raw = impl_.get();
  impl_->subscription = impl_->connection->subscribe([raw](XEvent& event) { raw->onEvent(event); });
  impl_->ownerChanges = impl_->connection->selectSelectionOwnerChanges(impl_->selection);
}

DragPasteboard::~DragPasteboard() = default;

long DragPasteboard::changeCount() const {
  return impl_->count;
}

void DragPasteboard::setOnChange(std::function<void()> onChange) {
  impl_->onChange = std::move(onChange);
}

}  // namespace brindlet
