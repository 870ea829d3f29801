#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessagePieces.h"

namespace brindlet {
namespace {

// Pieces put back together give the text, none is longer than asked, and none starts inside a
// UTF-8 character (a piece is handed to the page as a string of its own).
TEST(MessagePiecesTest, PiecesJoinToTheTextAndNeverSplitACharacter) {
  struct Row {
    std::string text;
    std::size_t most;
    std::size_t pieces;
  };
  const std::string euro = "\xE2\x82\xAC";       // three bytes
  const std::string smile = "\xF0\x9F\x98\x80";  // four bytes
  const std::vector<Row> rows{
      {"", 8, 0},
      {"abcdefgh", 8, 1},
      {"abcdefghi", 8, 2},
      {"abcdef" + euro, 8, 2},  // the cut at 8 would fall inside the euro sign
      {"abcde" + euro, 8, 1},   // ends exactly at 8
      {smile + smile + smile, 4, 3},
      {smile + smile + smile, 7, 3},
      {"ab", 1, 1},  // fewer than four bytes a piece are never asked for
  };
  for (const Row& row : rows) {
    const auto pieces = messagePieces(row.text, row.most);
    EXPECT_EQ(pieces.size(), row.pieces) << row.text;
    std::string joined;
    for (const auto piece : pieces) {
      EXPECT_FALSE(piece.empty());
      EXPECT_LE(piece.size(), std::max<std::size_t>(row.most, 4));
      EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << row.text;
      joined += piece;
    }
    EXPECT_EQ(joined, row.text);
  }
}

}  // namespace
}  // namespace brindlet
