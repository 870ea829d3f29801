#pragma once

// Tells every ready page the shell's state (StatePush does).

namespace brindlet {

class PagePush {
 public:
  virtual ~PagePush() = default;
  // A note's contents travel only the first time a view sees it.
  virtual void state(bool focus) = 0;
};

}  // namespace brindlet
