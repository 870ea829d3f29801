#pragma once

namespace brindlet {

// A web view's frames reach us as pictures in our memory, which WebKit draws upside down into
// the window's paint buffer. With GTK's default buffer on the X server, cairo takes that draw
// back into fresh shared memory and does it there, a page fault a page: 5-26 ms a frame of the
// fan at a large picture's arrival. A buffer in our memory takes a frame in about a millisecond
// and goes to the server once. Sets GDK_RENDERING to "image" unless it is already set, so a
// user's own choice stands. Call first thing in main(), while the process has one thread,
// before GTK starts.
void paintWindowsInOurMemory();

}  // namespace brindlet
