#include "SelectionTransfer.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace brindlet {
namespace {

using Clock = std::chrono::steady_clock;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, Disconnect>;

// A property is read in requests of this many 32-bit units (4 MiB).
constexpr std::uint32_t kPieceUnits = 1u << 20;
constexpr int kPollSliceMs = 100;

class Transfer {
 public:
  Transfer(const SelectionRequest& request, xcb_connection_t* connection, int screenNumber)
      : request_(request), connection_(connection), screenNumber_(screenNumber) {}

  std::optional<SelectionContents> run() {
    wholeDeadline_ = Clock::now() + seconds(request_.wholeSeconds);
    if (!createWindow()) {
      return std::nullopt;
    }
    const std::string names[] = {request_.selection, request_.target, "BRINDLET_SELECTION", "INCR"};
    xcb_atom_t atoms[4] = {};
    if (!intern(names, atoms)) {
      return std::nullopt;
    }
    const auto [selection, target, property, incr] = atoms;
    property_ = property;
    xcb_convert_selection(connection_, window_, selection, target, property, request_.time);
    xcb_flush(connection_);

    if (!waitForNotify()) {
      return std::nullopt;
    }
    SelectionContents contents;
    xcb_atom_t type = XCB_NONE;
    if (!appendProperty(contents, &type)) {
      return std::nullopt;
    }
    if (type != incr || contents.cut) {
      return contents;
    }
    // INCR: the value was a lower bound of the size (often 0); deleting the property (done
    // above) asks for the first piece. A zero-length piece ends the transfer. Room for the
    // most we take is reserved at once: pages never written cost no memory, and a buffer that
    // never moves is never held twice while it is copied.
    contents.bytes.clear();
    contents.bytes.reserve(request_.maxBytes);
    while (true) {
      if (!waitForNewValue()) {
        return std::nullopt;
      }
      const std::size_t before = contents.bytes.size();
      if (!appendProperty(contents, nullptr)) {
        return std::nullopt;
      }
      if (contents.bytes.size() == before || contents.cut) {
        return contents;
      }
    }
  }

  ~Transfer() {
    if (window_ != XCB_NONE) {
      xcb_destroy_window(connection_, window_);
      xcb_flush(connection_);
    }
  }

 private:
  bool createWindow() {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber_ && screens.rem > 0; ++i) {
      xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
      return false;
    }
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, -1, -1, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    return true;
  }

  bool intern(const std::string (&names)[4], xcb_atom_t (&atoms)[4]) {
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i) {
      cookies[i] =
          xcb_intern_atom(connection_, 0, std::uint16_t(names[i].size()), names[i].c_str());
    }
    bool all = true;
    for (int i = 0; i < 4; ++i) {
      Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
      all = all && reply;
      atoms[i] = reply ? reply->atom : XCB_NONE;
    }
    return all;
  }

  static Clock::duration seconds(double value) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
  }

  // The next event; nothing when the connection fails, the read is cancelled, the owner has
  // been silent for idleSeconds or the transfer has run out of its whole time. Checked before
  // every event, so a stream of events that are not the awaited one ends too.
  Reply<xcb_generic_event_t> nextEvent() {
    while (true) {
      if (xcb_connection_has_error(connection_) || (request_.cancelled && request_.cancelled())) {
        return nullptr;
      }
      const auto left = std::min(deadline_, wholeDeadline_) - Clock::now();
      if (left <= Clock::duration::zero()) {
        return nullptr;
      }
      if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        return Reply<xcb_generic_event_t>(event);
      }
      const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
      pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&descriptor, 1, int(std::clamp<long long>(leftMs, 1, kPollSliceMs)));
    }
  }

  void restartIdleClock() { deadline_ = Clock::now() + seconds(request_.idleSeconds); }

  bool waitForNotify() {
    restartIdleClock();
    while (auto event = nextEvent()) {
      if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) {
        continue;
      }
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
      if (notify->requestor == window_) {
        // No property: no owner, or the owner refused the target.
        return notify->property != XCB_NONE;
      }
    }
    return false;
  }

  bool waitForNewValue() {
    restartIdleClock();
    while (auto event = nextEvent()) {
      if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        continue;
      }
      const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (change->window == window_ && change->atom == property_ &&
          change->state == XCB_PROPERTY_NEW_VALUE) {
        return true;
      }
    }
    return false;
  }

  // Appends the property's whole value, then deletes it (which, during INCR, asks the owner
  // for the next piece). False on failure or when the total would pass maxBytes; with
  // keepPrefix the value is cut there instead and nothing more is asked for.
  bool appendProperty(SelectionContents& contents, xcb_atom_t* type) {
    std::vector<std::uint8_t>& into = contents.bytes;
    std::uint32_t offset = 0;
    while (true) {
      auto cookie = xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                                     offset, kPieceUnits);
      Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
      if (!reply) {
        return false;
      }
      const auto length = std::size_t(xcb_get_property_value_length(reply.get()));
      const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
      if (offset == 0) {
        if (type != nullptr) {
          *type = reply->type;
        }
        if (into.empty()) {
          into.reserve(std::min<std::size_t>(length + reply->bytes_after, request_.maxBytes));
        }
      }
      if (into.size() + length > request_.maxBytes) {
        if (!request_.keepPrefix) {
          return false;
        }
        into.insert(into.end(), value, value + (request_.maxBytes - into.size()));
        contents.cut = true;
        return true;
      }
      into.insert(into.end(), value, value + length);
      if (reply->bytes_after == 0) {
        break;
      }
      offset += std::uint32_t(length / 4);
    }
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    return true;
  }

  const SelectionRequest& request_;
  xcb_connection_t* connection_;
  const int screenNumber_;
  xcb_window_t window_ = XCB_NONE;
  xcb_atom_t property_ = XCB_NONE;
  Clock::time_point deadline_;
  Clock::time_point wholeDeadline_;
};

}  // namespace

std::optional<SelectionContents> readSelection(const SelectionRequest& request) {
  // A read queued behind others may have been called off meanwhile.
  if (request.cancelled && request.cancelled()) {
    return std::nullopt;
  }
  int screenNumber = 0;
  ConnectionPtr connection(xcb_connect(
      request.displayName.empty() ? nullptr : request.displayName.c_str(), &screenNumber));
  if (!connection || xcb_connection_has_error(connection.get())) {
    return std::nullopt;
  }
  return Transfer(request, connection.get(), screenNumber).run();
}

}  // namespace brindlet
