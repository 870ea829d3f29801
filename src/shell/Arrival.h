#pragma once

// The step every new note from a user source ends in: thumbnails of evicted or replaced notes
// go, then the fan peeks (and its reveal pushes the state with the new note).

namespace brindlet {

class FanControl;
class PreviewCache;
class SessionStore;

class Arrival {
 public:
  Arrival(const SessionStore& notes, PreviewCache& previews, FanControl& fan)
      : notes_(notes), previews_(previews), fan_(fan) {}

  void arrived();

 private:
  const SessionStore& notes_;
  PreviewCache& previews_;
  FanControl& fan_;
};

}  // namespace brindlet
