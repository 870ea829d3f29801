#pragma once

// The step every new note from a user source ends in: thumbnails of evicted or replaced notes
// go, then the fan peeks (and its reveal pushes the state with the new note).

namespace brindlet {

class FanControl;
class PreviewCache;
class Stores;

class Arrival {
 public:
  Arrival(const Stores& stores, PreviewCache& previews, FanControl& fan)
      : stores_(stores), previews_(previews), fan_(fan) {}

  void arrived();

 private:
  const Stores& stores_;
  PreviewCache& previews_;
  FanControl& fan_;
};

}  // namespace brindlet
