#pragma once

// Platform-internal: drag messages for our drop windows pass through here first. GDK reads a
// drag's whole type list when it enters one of its windows (up to 65536 types, a server round
// trip for each it has not seen) and the main loop stands still meanwhile. So our windows name a
// window of our private connection as their drop proxy (XdndProxy): the messages come to it, and
// it hands them on to the window they are meant for, unchanged, except that an entering drag
// whose list goes beyond kMaxReadTypes is read no further and announced with just the types
// among those first ones that we take (at most three, which the entering message itself holds).

#include <memory>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace brindlet {

class PrivateXConnection;

// How much of a drag's type list is read at most.
constexpr long kMaxReadTypes = 64;

class XdndRelay {
 public:
  // `wanted`: per kind of data, the types we take, best first; at most three kinds.
  XdndRelay(std::shared_ptr<PrivateXConnection> connection,
            const std::vector<std::vector<std::string>>& wanted);
  XdndRelay(const XdndRelay&) = delete;
  XdndRelay& operator=(const XdndRelay&) = delete;
  // The windows get their drags directly again.
  ~XdndRelay();

  // Drags for this realized widget's window come through the relay from now on.
  void relayFor(GtkWidget* realized);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
