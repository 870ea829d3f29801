// A clipboard owner that never finishes a picture, for the tests: it owns CLIPBOARD, offers
// image/png, answers every request for it in INCR pieces and sends one small piece each time
// the reader asks for the next, after a pause, without end; it goes on serving the readers it
// has after another client takes the selection. Prints "owner ready" once it owns the
// selection, "sending" when a reader starts a transfer, and "lost" when the selection goes.
//
//   trickling_clipboard_owner [--every SECONDS] [--piece BYTES]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
  Window requestor;
  Atom property;
  // Set when the reader deleted the last piece: the next one goes out then.
  bool asked = false;
  Clock::time_point due;
};

void notify(Display* display, const XSelectionRequestEvent& request, Atom property) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = property;
  reply.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

// A reader that went away leaves pieces with nowhere to go: not a reason to stop.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double every = 8;
  long pieceBytes = 1000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--every") == 0) {
      every = std::atof(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--piece") == 0) {
      pieceBytes = std::atol(argv[i + 1]);
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return 1;
  }
  XSetErrorHandler(ignoreErrors);
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const Atom png = XInternAtom(display, "image/png", False);
  const Atom incr = XInternAtom(display, "INCR", False);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(display, clipboard) != window) {
    return 1;
  }
  std::printf("owner ready\n");
  std::fflush(stdout);

  // A PNG signature, then bytes that never make a picture: the transfer never ends anyway.
  std::vector<unsigned char> piece(std::size_t(pieceBytes), 0x5A);
  std::memcpy(piece.data(), "\x89PNG\r\n\x1A\n", std::min<std::size_t>(8, piece.size()));
  std::vector<Transfer> transfers;
  const auto pause =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(every));
  const int connection = ConnectionNumber(display);
  while (true) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionClear) {
        std::printf("lost\n");
        std::fflush(stdout);
      } else if (event.type == SelectionRequest) {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        const Atom property = request.property != None ? request.property : request.target;
        if (request.target == targets) {
          const Atom offered[] = {targets, png};
          XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(offered), 2);
          notify(display, request, property);
        } else if (request.target == png) {
          // Deletions of the property are the reader asking for the next piece.
          XSelectInput(display, request.requestor, PropertyChangeMask);
          const long declared = 1 << 20;
          XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&declared), 1);
          notify(display, request, property);
          transfers.push_back({request.requestor, property, false, {}});
          std::printf("sending\n");
          std::fflush(stdout);
        } else {
          notify(display, request, None);
        }
      } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
        for (auto& transfer : transfers) {
          if (transfer.requestor == event.xproperty.window &&
              transfer.property == event.xproperty.atom) {
            transfer.asked = true;
            transfer.due = Clock::now() + pause;
          }
        }
      }
    }
    const auto now = Clock::now();
    auto wait = std::chrono::milliseconds(200);
    for (auto& transfer : transfers) {
      if (transfer.asked && transfer.due <= now) {
        transfer.asked = false;
        XChangeProperty(display, transfer.requestor, transfer.property, png, 8, PropModeReplace,
                        piece.data(), int(piece.size()));
      } else if (transfer.asked) {
        wait = std::min(wait,
                        std::chrono::duration_cast<std::chrono::milliseconds>(transfer.due - now));
      }
    }
    XFlush(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(connection, &readable);
    timeval timeout{0, long(std::max<long long>(1, wait.count())) * 1000};
    select(connection + 1, &readable, nullptr, nullptr, &timeout);
  }
}
