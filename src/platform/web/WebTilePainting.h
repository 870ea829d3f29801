#pragma once

namespace brindlet {

// WebKit paints a composited page's tiles through GL by default. Where GL is drawn in software
// (no GPU, as on a virtual display) its textures and buffers live in the web process's own
// memory and grow with every picture the fan has drawn: thirty picture notes took it from about
// 60 MiB to about 400 MiB. Painted on the processor (WebKit's WEBKIT_SKIA_ENABLE_CPU_RENDERING)
// the page still composites its layers through GL, and the same notes leave it near 150 MiB. Sets
// the variable to 1 unless it is already set, so a user's own choice stands. Call first thing in
// main(), while the process has one thread; WebKit's processes, started later, inherit it.
void paintWebTilesOnProcessor();

}  // namespace brindlet
