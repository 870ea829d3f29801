#pragma once

// A long message to a page travels in pieces, a turn of our main loop apart. WebKit copies and
// converts a script call's arguments on our main thread before it sends them, and for a state
// push that carries a new picture's thumbnail (half a megabyte) that held the loop for longer
// than a frame. A script in the page world puts the pieces back together and hands the page one
// message, as one call would have. Parsing a long message and the page's handling of it are each
// tens of milliseconds in the web process, so they run as two tasks: the page answers calls
// between them.

#include <cstddef>
#include <string_view>
#include <vector>

namespace brindlet {

// Messages up to this many bytes go whole; longer ones in pieces of at most this size.
inline constexpr std::size_t kLongestMessagePiece = 64 * 1024;

// Called for a message that goes whole, in the page world: `message` is its JSON text.
inline constexpr const char* kReceiveFunctionBody = "window.brindletReceiveWhole(message)";

// Called once per piece in the page world: `index` counts from 0 to `count` - 1 within the
// message numbered `message`.
inline constexpr const char* kReceivePieceFunctionBody =
    "window.brindletReceivePiece(message, index, count, piece)";

// Injected into the page world of every frame at document start: defines brindletReceiveWhole and
// brindletReceivePiece, which hand messages to window.brindletReceive in the order they came.
extern const char* const kPieceAssemblyScript;

// `text` cut into consecutive pieces of at most `most` bytes (at least 4: one UTF-8 character),
// never inside a UTF-8 character, so each piece is valid UTF-8 when the text is.
std::vector<std::string_view> messagePieces(std::string_view text, std::size_t most);

}  // namespace brindlet
