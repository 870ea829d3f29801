#pragma once

// SHA-256 of bytes as 64 lower-case hexadecimal digits. On processors with the SHA extensions
// it runs on them, several times faster than GLib's: a copied picture of a hundred megabytes is
// hashed on the way to becoming a note. Elsewhere GLib's.

#include <string>
#include <string_view>

namespace brindlet {

std::string sha256Hex(std::string_view bytes);

}  // namespace brindlet
