// Preloaded into the application to break it on purpose: a panel asked to take mouse events again
// keeps an empty input shape, so clicks over its cards pass through it while the panel believes
// it takes them.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>

typedef void (*CombineRegion)(void* widget, void* region);
typedef void* (*CreateRegion)(void);
typedef void (*DestroyRegion)(void* region);

void gtk_widget_input_shape_combine_region(void* widget, void* region) {
  CombineRegion real;
  *(void**)&real = dlsym(RTLD_NEXT, "gtk_widget_input_shape_combine_region");
  if (region != NULL) {
    real(widget, region);
    return;
  }
  CreateRegion create;
  DestroyRegion destroy;
  *(void**)&create = dlsym(RTLD_DEFAULT, "cairo_region_create");
  *(void**)&destroy = dlsym(RTLD_DEFAULT, "cairo_region_destroy");
  void* empty = create();
  real(widget, empty);
  destroy(empty);
}
