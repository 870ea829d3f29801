#pragma once

// Turning dropped data into payloads. Whatever cannot be used (unreadable, unsupported,
// oversized, empty, not UTF-8, undecodable) is skipped without a message.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DroppedPayload.h"

namespace brindlet {

// One payload per usable file among the first eight file URIs, in their order: an image when
// the file decodes as one, else text when its extension is a text one.
std::vector<DroppedPayload> payloadsFromFileURIs(const std::vector<std::string>& uris);

// An image titled with its size and the current time.
std::optional<DroppedPayload> payloadFromImageData(std::string_view bytes);

std::optional<DroppedPayload> payloadFromPlainText(std::string_view text);

}  // namespace brindlet
