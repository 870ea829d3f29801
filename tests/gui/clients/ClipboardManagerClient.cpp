// A minimal clipboard manager for the tests: owns CLIPBOARD_MANAGER and answers SAVE_TARGETS as
// desktop clipboard managers do (freedesktop.org's clipboard manager protocol): it reads the
// listed targets of CLIPBOARD from the application that asks, takes the CLIPBOARD selection over
// and serves what it read from then on. Small contents only (no INCR).
// Prints "clipboard manager ready" once it owns the selection, and "saved N" after each save.
// With --silent it owns the selection but never answers a save, as a hung manager would.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One target's contents, kept with the type and format they arrived with so that serve can hand
// them on unchanged.
struct Saved {
  Atom target;
  Atom type;
  int format;
  // Format 32 items sit here as C longs, so on a 64-bit system three atoms take 24 bytes, not 12.
  std::vector<unsigned char> data;  // as XGetWindowProperty returns it
  // Counts items in units of the format, not bytes, which is also what XChangeProperty expects
  // when the data is served.
  unsigned long items;
};

struct Manager {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = None;
  Atom manager = None;
  Atom saveTargets = None;
  Atom targets = None;
  Atom multiple = None;
  Atom timestamp = None;
  // The property on our own window that the CLIPBOARD owner writes its answers to. Every fetch
  // reuses it, so a conversion must be read out before the next one is asked for.
  Atom transfer = None;
  Atom incr = None;
  std::vector<Saved> saved;
};

// Reads a whole property and deletes it, since the delete argument is True. The length limit
// counts 32-bit units, so 0x1000000 allows 64 MiB. The result is empty when the call fails or the
// property holds nothing; the type is None when the property does not exist.
std::vector<unsigned char> readProperty(Display* display, Window window, Atom property, Atom* type,
                                        int* format, unsigned long* items) {
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned char> bytes;
  if (XGetWindowProperty(display, window, property, 0, 0x1000000, True, AnyPropertyType, type,
                         format, items, &remaining, &data) == Success &&
      data != nullptr) {
    // Xlib returns format 32 items as longs whatever the size of a long, so the byte count must
    // use sizeof(long); formats 8 and 16 take 1 and 2 bytes.
    const std::size_t unit = *format == 32 ? sizeof(long) : std::size_t(*format / 8);
    bytes.assign(data, data + *items * unit);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return bytes;
}

// Converts CLIPBOARD to one target into our window and waits for the answer.
bool fetch(Manager& m, Atom target, Time time, Saved& out) {
  XConvertSelection(m.display, m.clipboard, target, m.transfer, m.window, time);
  XEvent event;
  for (;;) {
    XNextEvent(m.display, &event);
    if (event.type == SelectionNotify && event.xselection.requestor == m.window) {
      break;
    }
  }
  // The owner refuses a conversion by naming no property, so there is nothing to read.
  if (event.xselection.property == None) {
    return false;
  }
  out.target = target;
  out.data = readProperty(m.display, m.window, m.transfer, &out.type, &out.format, &out.items);
  // Type INCR only announces a transfer in pieces and carries no contents, and type None means the
  // property was not there.
  return out.type != m.incr && out.type != None;
}

// Answers a selection request. The fields are copied from the request so that the asker can match
// the answer to it; a property of None tells it the conversion was refused.
void reply(Display* display, const XSelectionRequestEvent& request, Atom property) {
  XEvent notify{};
  notify.xselection.type = SelectionNotify;
  notify.xselection.requestor = request.requestor;
  notify.xselection.selection = request.selection;
  notify.xselection.target = request.target;
  notify.xselection.property = property;
  notify.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &notify);
  XFlush(display);
}

// Fetches first, takes ownership second and answers last. Once CLIPBOARD is ours, conversions
// would come back to this window instead of the application that has the contents, and that
// application may quit as soon as it gets the answer.
void save(Manager& m, const XSelectionRequestEvent& request) {
  std::vector<Atom> wanted;
  if (request.property != None) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    const auto list =
        readProperty(m.display, request.requestor, request.property, &type, &format, &items);
    const auto* atoms = reinterpret_cast<const long*>(list.data());
    // A list of any other type counts as zero atoms, which leads to the fallback below.
    wanted.assign(atoms, atoms + (type == XA_ATOM ? items : 0));
  }
  // With no usable list in the request, the owner is asked for its TARGETS and everything it
  // offers is wanted.
  if (wanted.empty()) {
    Saved offered;
    if (fetch(m, m.targets, request.time, offered)) {
      const auto* atoms = reinterpret_cast<const long*>(offered.data.data());
      wanted.assign(atoms, atoms + offered.items);
    }
  }
  m.saved.clear();
  for (Atom target : wanted) {
    // These describe the selection or trigger an action rather than hold contents. serve builds
    // its own TARGETS answer, so a stored copy would be out of place.
    if (target == m.targets || target == m.multiple || target == m.timestamp ||
        target == m.saveTargets) {
      continue;
    }
    Saved item;
    // Targets that are refused or come as INCR are left out, so the number printed can be lower
    // than the number wanted.
    if (fetch(m, target, request.time, item)) {
      m.saved.push_back(std::move(item));
    }
  }
  XSetSelectionOwner(m.display, m.clipboard, m.window, request.time);
  reply(m.display, request, request.property == None ? request.target : request.property);
  std::printf("saved %zu\n", m.saved.size());
  std::fflush(stdout);
}

// Answers a paste from the saved contents: the data goes into the requestor's property first, then
// the notification tells it to look there. A request without a property gets the target's name as
// the property, the convention for old clients.
void serve(Manager& m, const XSelectionRequestEvent& request) {
  const Atom property = request.property != None ? request.property : request.target;
  if (request.target == m.targets) {
    // Longs, because Xlib reads format 32 data as longs. Two saved items give a list of three
    // atoms, TARGETS itself first.
    std::vector<long> atoms{long(m.targets)};
    for (const Saved& item : m.saved) {
      atoms.push_back(long(item.target));
    }
    XChangeProperty(m.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
    reply(m.display, request, property);
    return;
  }
  for (const Saved& item : m.saved) {
    if (item.target == request.target) {
      XChangeProperty(m.display, request.requestor, property, item.type, item.format,
                      PropModeReplace, item.data.data(), int(item.items));
      reply(m.display, request, property);
      return;
    }
  }
  // Whatever was not saved is refused, MULTIPLE and TIMESTAMP included.
  reply(m.display, request, None);
}

}  // namespace

int main(int argc, char** argv) {
  const bool silent = argc > 1 && std::string(argv[1]) == "--silent";
  Manager m;
  m.display = XOpenDisplay(nullptr);
  if (m.display == nullptr) {
    std::fprintf(stderr, "clipboard manager: no display\n");
    return 1;
  }
  auto atom = [&](const char* name) { return XInternAtom(m.display, name, False); };
  m.clipboard = atom("CLIPBOARD");
  m.manager = atom("CLIPBOARD_MANAGER");
  m.saveTargets = atom("SAVE_TARGETS");
  m.targets = atom("TARGETS");
  m.multiple = atom("MULTIPLE");
  m.timestamp = atom("TIMESTAMP");
  m.transfer = atom("_BRINDLET_TEST_MANAGER_TRANSFER");
  m.incr = atom("INCR");
  // Never mapped: it only serves as the selection owner and as the place where fetched data
  // arrives.
  m.window = XCreateSimpleWindow(m.display, DefaultRootWindow(m.display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(m.display, m.manager, m.window, CurrentTime);
  // XSetSelectionOwner reports no result, so ownership is confirmed by asking the server.
  if (XGetSelectionOwner(m.display, m.manager) != m.window) {
    std::fprintf(stderr, "clipboard manager: another manager runs\n");
    return 1;
  }
  std::printf("clipboard manager ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(m.display, &event);
    if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      if (request.selection == m.manager && request.target == m.saveTargets) {
        // A silent manager still takes the request off the queue, but the asker gets no
        // SelectionNotify.
        if (!silent) {
          save(m, request);
        }
      } else if (request.selection == m.clipboard) {
        serve(m, request);
      } else {
        reply(m.display, request, None);
      }
    } else if (event.type == SelectionClear && event.xselectionclear.selection == m.clipboard) {
      m.saved.clear();  // someone else copied
    }
  }
}
