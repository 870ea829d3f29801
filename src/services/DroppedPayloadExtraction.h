#pragma once

// Turning dropped data into payloads, off the main loop. Whatever cannot be used (unreadable,
// unsupported, oversized, empty, not UTF-8, undecodable or cut short) is skipped without a
// message. Nothing is read beyond what the decision needs: a dropped file is decoded as it is
// read, so a file that is no picture is known as such from its first bytes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DroppedPayload.h"

namespace brindlet {

class DropOffer;

// Runs with each image payload's PNG: the slow half of storing it (see DroppedImage).
using DroppedNotePreparer = std::function<std::shared_ptr<PreparedPNG>(std::string_view png)>;

// A URI list is read up to this many bytes; the URIs that arrived whole are used.
constexpr std::size_t kMaxDroppedURIListBytes = 256 * 1024;

// One payload per usable file among the first eight file URIs, in their order: an image when
// the file decodes as one, else text when its extension is a text one.
std::vector<DroppedPayload> payloadsFromFileURIs(const std::vector<std::string>& uris,
                                                 const DroppedNotePreparer& prepare = {});

// An image titled with its size and the current time.
std::optional<DroppedPayload> payloadFromImageData(std::string_view bytes,
                                                   const DroppedNotePreparer& prepare = {});

std::optional<DroppedPayload> payloadFromPlainText(std::string_view text);

// The payloads of a drop: from its file URIs, else from its image data, else from its text,
// each fetched only when the one before yielded nothing, and no more of it than the limits
// take. Blocks on the drag source: call it off the main loop.
std::vector<DroppedPayload> extractPayloads(const DropOffer& offer,
                                            const DroppedNotePreparer& prepare = {},
                                            const std::function<bool()>& cancelled = {});

}  // namespace brindlet
