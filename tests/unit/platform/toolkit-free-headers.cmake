# Writes OUTPUT: a source file that includes every platform header the upper layers include
# (found in their sources now, not listed by hand), then takes the toolkit's type names for
# itself. It is compiled with no toolkit and no GLib on the include path, so a header that
# includes one fails, and a header that declares a toolkit type of its own clashes.
#   cmake -DPLATFORM_DIRS="a;b" -DUPPER_DIRS="c;d" -DOUTPUT=... -P toolkit-free-headers.cmake
# PLATFORM_DIRS: every folder the platform's headers live in (its facilities and the seam).

set(headers)
foreach(dir IN LISTS UPPER_DIRS)
  file(GLOB_RECURSE sources "${dir}/*.h" "${dir}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" name "${line}")
      get_filename_component(name "${name}" NAME)
      foreach(platform_dir IN LISTS PLATFORM_DIRS)
        if(EXISTS "${platform_dir}/${name}")
          list(APPEND headers "${name}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES headers)
list(SORT headers)
list(LENGTH headers count)
if(count EQUAL 0)
  message(FATAL_ERROR "No platform header is included from ${UPPER_DIRS}: the scan is broken")
endif()

set(text "// Generated from the upper layers' includes: ${count} platform headers.\n")
foreach(header IN LISTS headers)
  string(APPEND text "#include \"${header}\"\n")
endforeach()
string(APPEND text "
struct GtkWidget;
struct GtkWindow;
struct GdkWindow;
struct GdkEvent;
struct GdkPixbuf;
struct WebKitWebView;
struct cairo_t;
struct cairo_surface_t;
struct Display;
union XEvent;
")
# Rewritten only when it changes, so an unrelated edit compiles nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
