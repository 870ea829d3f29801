/*
 * Checks that JSON is accepted only within a byte cap and a nesting cap, first for text in memory
 * and then for files on disk. The text tests cover both answers to excess depth: refusing the
 * document or dropping the deeper levels. The file test fills a scratch folder with regular files,
 * links and special files and expects a specific failure for each unusable one.
 */
#include "BoundedJson.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TemporaryFolder.h"

namespace brindlet {
namespace {

namespace fs = std::filesystem;

std::string nested(int depth) {
  // Depth counts the bracket pairs: nested(3) is "[[[]]]".
  return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(BoundedJsonTest, ParsesOnlySmallShallowJson) {
  // At most 64 bytes and four levels. Objects count as levels too, so an object around nested(4)
  // has five and is refused, while nested(4) alone passes. Trailing spaces count as bytes: the 7
  // bytes of {"a":1} plus 57 spaces make exactly 64.
  const JsonLimits limits{64, 4};
  struct Row {
    std::string text;
    bool parsed;
  };
  const std::vector<Row> rows{
      {R"({"a":[1,{"b":[]}]})", true},
      {nested(4), true},
      {nested(5), false},
      {R"({"a":)" + nested(4) + "}", false},
      // Brackets inside strings, escaped quotes included, are text.
      {R"(["[[[[[[", "\"[[[[[[", "]]]]"])", true},
      {R"({"a":1})" + std::string(57, ' '), true},  // 64 bytes
      {R"({"a":1})" + std::string(58, ' '), false},
      {"[", false},
      {"", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(parseBoundedJson(row.text, limits).has_value(), row.parsed) << row.text;
  }
}

// A reader that looks two levels deep keeps the document and leaves out what lies deeper,
// however deep that goes (no recursion on the way).
TEST(BoundedJsonTest, DeeperLevelsCanBeLeftOutInsteadOfRefusingTheDocument) {
  const JsonLimits limits{64 * 1024, 2, /*dropDeeper=*/true};
  const auto value = parseBoundedJson(
      R"({"a":1,"deep":)" + nested(30000) + R"(,"b":{"c":{"d":1},"k":true},"e":[1,[2],3]})",
      limits);
  ASSERT_TRUE(value);
  // The array under "deep" sits on level two and stays, emptied. The object under "c" would be
  // level three, so it goes together with its key, and [2] vanishes from the list without leaving
  // a null.
  EXPECT_EQ(*value, nlohmann::json::parse(R"({"a":1,"deep":[],"b":{"k":true},"e":[1,3]})"));
  // Dropping levels does not excuse broken syntax (the outer brace is never closed), nor, on the
  // next line, a text over the byte cap.
  EXPECT_FALSE(parseBoundedJson(R"({"a":)" + nested(3), limits));
  EXPECT_FALSE(parseBoundedJson("{} " + std::string(64 * 1024, ' '), limits));
}

TEST(BoundedJsonTest, ReadsRegularFilesUpToTheCapFollowingOneLink) {
  testing::TemporaryFolder scratch("bounded-json");
  const fs::path folder = scratch.path();
  std::ofstream(folder / "small.json") << R"({"a":1})";
  std::ofstream(folder / "large.json") << R"({"a":1})" << std::string(100, ' ');
  fs::create_directory(folder / "folder.json");
  // A plain open of a FIFO for reading waits for a writer, and none ever comes here, so a reader
  // that did that would hang the test.
  ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink(folder / "small.json", folder / "link.json");
  // Two links lie between this name and the file, one more than is followed.
  fs::create_symlink("link.json", folder / "chain.json");
  fs::create_symlink(folder / "fifo.json", folder / "to-fifo.json");
  fs::create_symlink("/dev/zero", folder / "zero.json");

  using F = JsonFile::Failure;
  struct Row {
    const char* name;
    F failure;
  };
  const std::vector<Row> rows{
      {"small.json", F::none},
      {"link.json", F::none},
      {"missing.json", F::missing},
      {"large.json", F::tooLarge},
      {"folder.json", F::notRegularFile},
      {"fifo.json", F::notRegularFile},
      {"to-fifo.json", F::notRegularFile},
      {"zero.json", F::notRegularFile},
      {"chain.json", F::notRegularFile},
  };
  for (const auto& row : rows) {
    const JsonFile file = readBoundedJsonFile(folder / row.name, JsonLimits{64, 4});
    EXPECT_EQ(file.failure, row.failure) << row.name;
    EXPECT_EQ(file.value.has_value(), row.failure == F::none) << row.name;
  }
  std::ofstream(folder / "broken.json") << "{";
  // One unclosed brace is well within the default limits, so the failure comes from parsing.
  EXPECT_EQ(readBoundedJsonFile(folder / "broken.json", JsonLimits{}).failure, F::malformed);
}

}  // namespace
}  // namespace brindlet
