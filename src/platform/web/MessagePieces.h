#pragma once

// A long message to a page travels in pieces, a turn of our main loop apart. WebKit copies and
// converts a script call's arguments on our main thread before it sends them, and for a state
// push that carries a new picture's thumbnail (half a megabyte) that held the loop for longer
// than a frame. A script in the page world puts the pieces back together and hands the page one
// message, as one call would have.

#include <cstddef>
#include <string_view>
#include <vector>

namespace brindlet {

// Messages up to this many bytes go whole; longer ones in pieces of at most this size.
inline constexpr std::size_t kLongestMessagePiece = 64 * 1024;

// Called once per piece in the page world: `index` counts from 0 to `count` - 1 within the
// message numbered `message`.
inline constexpr const char* kReceivePieceFunctionBody =
    "window.brindletReceivePiece(message, index, count, piece)";

// Injected into the page world of every frame at document start: defines brindletReceivePiece.
extern const char* const kPieceAssemblyScript;

// `text` cut into consecutive pieces of at most `most` bytes (at least 4: one UTF-8 character),
// never inside a UTF-8 character, so each piece is valid UTF-8 when the text is.
std::vector<std::string_view> messagePieces(std::string_view text, std::size_t most);

}  // namespace brindlet
