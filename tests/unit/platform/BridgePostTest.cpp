#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BridgeScripts.h"

namespace brindlet {
namespace {

std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// A message of exactly `bytes` bytes.
std::string sized(std::size_t bytes) {
  const std::string head = R"({"type":"x","pad":")";
  return head + std::string(bytes - head.size() - 2, 'x') + "\"}";
}

// What a page posts is parsed only when it is small and shallow enough for every message we
// take: a value nested a million deep is never built, let alone copied.
TEST(BridgePostTest, BodiesOverTheNestingOrSizeBoundAreRefusedUnparsed) {
  const std::string surfaces = R"({"type":"surfaces","surfaces":[{"x":)";
  struct Row {
    std::string body;
    bool taken;
  };
  const std::vector<Row> rows{
      {surfaces + nested(29) + "}]}", true},  // 32 deep with the body and its list
      {surfaces + nested(30) + "}]}", false},
      {surfaces + nested(1000000) + "}]}", false},
      {R"({"type":"copyText","text":")" + std::string(1000, '[') + "\"}", true},
      {sized(kPageMessageLimits.maxBytes), true},
      {sized(kPageMessageLimits.maxBytes + 1), false},
      {"{", false},
  };
  for (const auto& row : rows) {
    const auto taken = bridgePostFromText(true, row.body);
    EXPECT_EQ(taken.has_value(), row.taken) << row.body.substr(0, 60) << "… " << row.body.size();
  }
}

}  // namespace
}  // namespace brindlet
