#pragma once

// Platform-internal: the GdkPixbuf behind an Image, for code of this layer that draws or
// snapshots with gdk-pixbuf and wants an Image (or the reverse).

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "GObjectPtr.h"
#include "Image.h"

namespace brindlet {

struct Image::Pixels {
  GObjectPtr<GdkPixbuf> pixbuf;
};

struct ImagePixbufAccess {
  // The pixbuf must not be changed afterwards: images are shared between threads.
  static Image wrap(GObjectPtr<GdkPixbuf> pixbuf) {
    return Image(std::make_shared<const Image::Pixels>(Image::Pixels{std::move(pixbuf)}));
  }
  static GdkPixbuf* pixbuf(const Image& image) { return image.pixels_->pixbuf.get(); }
};

}  // namespace brindlet
