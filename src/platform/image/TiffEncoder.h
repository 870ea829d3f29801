#pragma once

// Platform-internal: TIFF for clipboard readers that ask for it, written strip by strip as the
// rows arrive (8-bit RGB, or RGBA with unassociated alpha; Deflate with horizontal differencing,
// which every TIFF reader takes). Only the compressed strips are held, so making the TIFF of a
// PNG never needs the decoded picture in memory.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace brindlet {

// `nextRow` fills one row (width × channels bytes) and returns false on failure. Nothing on a
// failure, or past TIFF's 4 GiB.
std::optional<std::vector<std::uint8_t>> encodeTiff(
    int width, int height, int channels, const std::function<bool(std::uint8_t* row)>& nextRow);

// The TIFF of a PNG (within the decoder's pixel budget); nothing when the PNG does not decode
// whole. `cancelled`, when given, is looked at between rows and ends the work early.
std::optional<std::vector<std::uint8_t>> tiffFromPNG(std::span<const std::uint8_t> png,
                                                     const std::atomic<bool>* cancelled = nullptr);

}  // namespace brindlet
