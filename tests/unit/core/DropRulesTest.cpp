/*
 * Checks what a drop may bring in: size limits, text extensions, names taken from paths, the file
 * URLs picked from a list and the titles shown for images. The second half covers reading dropped
 * files with real files, links, FIFOs and a socket in a temporary folder. There a path goes
 * through regularFileAt, and the resulting info goes to readRegularFile or OpenedFile, which must
 * check again because the file can change in between.
 */
#include "DropRules.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RegularFile.h"
#include "TemporaryFolder.h"

namespace brindlet::drop {
namespace {

TEST(DropRules, SizeLimitsAreInclusive) {
  struct Case {
    // Storing the rule as a function pointer lets one table cover four rules. Their limits are 100
    // × 1024 × 1024 = 104,857,600 bytes for images and 64 × 1024 = 65,536 for text; the limit
    // itself passes and one byte more fails. The two file rules also refuse an empty file.
    bool (*rule)(std::uintmax_t);
    std::uintmax_t bytes;
    bool allowed;
  };
  const Case cases[] = {
      {imageFileSizeAllowed, 0, false},
      {imageFileSizeAllowed, 1, true},
      {imageFileSizeAllowed, 104'857'600, true},
      {imageFileSizeAllowed, 104'857'601, false},
      {textFileSizeAllowed, 0, false},
      {textFileSizeAllowed, 65'536, true},
      {textFileSizeAllowed, 65'537, false},
      {imageDataSizeAllowed, 104'857'600, true},
      {imageDataSizeAllowed, 104'857'601, false},
      {plainTextSizeAllowed, 65'536, true},
      {plainTextSizeAllowed, 65'537, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rule(c.bytes), c.allowed) << c.bytes;
  }
}

TEST(DropRules, TextExtensionsIgnoreCase) {
  // Pins the size of the list, so adding or removing an extension needs a change here too.
  EXPECT_EQ(textExtensions().size(), 17u);
  for (const char* extension : {"txt", "TXT", "Md", "markdown", "json", "yml", "tsx", "css"}) {
    EXPECT_TRUE(isTextExtension(extension)) << extension;
  }
  // "text" and "jsonl" show that the whole extension must match, not just its beginning.
  for (const char* extension : {"rtf", "", "text", "png", "jsonl"}) {
    EXPECT_FALSE(isTextExtension(extension)) << extension;
  }
}

TEST(DropRules, NamesComeFromTheLastPathComponent) {
  // The split is at the last dot, so "archive.tar.gz" has the stem "archive.tar" and the extension
  // "gz". The title keeps its case while the extension is lowered, and a name without a dot is all
  // stem.
  struct Case {
    const char* path;
    const char* title;
    const char* stem;
    const char* extension;
  };
  const Case cases[] = {
      {"/tmp/photo.jpg", "photo.jpg", "photo", "jpg"},
      {"/tmp/notes.TXT", "notes.TXT", "notes", "txt"},
      {"/tmp/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
      {"/tmp/README", "README", "README", ""},
      {"/tmp/a dir/x y.png", "x y.png", "x y", "png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fileTitle(c.path), c.title);
    EXPECT_EQ(fileStem(c.path), c.stem);
    EXPECT_EQ(lowerCaseExtension(c.path), c.extension);
  }
}

TEST(DropRules, OnlyTheFirstEightFileURLsCount) {
  std::vector<std::string> uris = {"https://example.com/a.png", "not a uri"};
  for (int i = 0; i < 10; ++i) {
    uris.push_back("file:///tmp/f" + std::to_string(i) + ".txt");
  }
  // Lands right after f0, since two entries that are not file URLs come first. Of the eleven file
  // URLs the first eight are then f0, the one with the space, and f1 to f6.
  uris.insert(uris.begin() + 3, "file:///tmp/with%20space.txt");
  auto paths = firstFilePaths(uris);
  // Must stop the test on a mismatch, because the lines below index into the list.
  ASSERT_EQ(paths.size(), kMaxFileURLs);
  EXPECT_EQ(paths[0], "/tmp/f0.txt");
  EXPECT_EQ(paths[1], "/tmp/with space.txt");
  EXPECT_EQ(paths.back(), "/tmp/f6.txt");
}

TEST(DropRules, VisibleTextAndSizeTitles) {
  EXPECT_FALSE(hasVisibleText(""));
  // The last character is the ideographic space, which counts as blank like the ASCII ones.
  EXPECT_FALSE(hasVisibleText(" \t\n\r\u3000"));
  EXPECT_TRUE(hasVisibleText("  a \n"));
  EXPECT_EQ(imageSizeTitle(1280, 720, "23:59"), "1280\u00D7720 \u00B7 23:59");
  // With a width of zero there is no usable size, so "PNG" takes its place.
  EXPECT_EQ(imageSizeTitle(0, 720, "09:05"), "PNG \u00B7 09:05");
}

class RegularFileTest : public ::testing::Test {
 protected:
  std::string make(const std::string& name, const std::string& contents) {
    auto path = folder_.path() / name;
    // The temporary stream closes at the end of the statement, so the contents are written before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }
  std::string at(const std::string& name) { return (folder_.path() / name).string(); }
  testing::TemporaryFolder folder_;
};

TEST_F(RegularFileTest, OnlyRegularFilesAreRead) {
  std::string file = make("a.txt", "hello");
  ASSERT_EQ(mkfifo(at("fifo.txt").c_str(), 0600), 0);
  std::filesystem::create_directory(at("folder.txt"));
  std::filesystem::create_symlink(file, at("link.txt"));
  // A relative target is resolved from the folder that holds the link, not from the working
  // directory.
  std::filesystem::create_symlink("a.txt", at("relative.txt"));
  // Leads to the file through a second link; one link is followed, two are refused.
  std::filesystem::create_symlink(at("link.txt"), at("chain.txt"));
  std::filesystem::create_symlink(at("fifo.txt"), at("fifolink.txt"));
  std::filesystem::create_symlink(at("missing.txt"), at("dangling.txt"));
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = at("sock.txt");
  // The path must fit the fixed array with a byte to spare: copy() adds no terminator, so the zero
  // after the path comes from the cleared struct.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string path;
    bool readable;
  };
  const Case cases[] = {
      {file, true},
      {at("link.txt"), true},
      {at("relative.txt"), true},
      {at("chain.txt"), false},
      {at("fifo.txt"), false},
      {at("fifolink.txt"), false},
      {at("folder.txt"), false},
      {at("dangling.txt"), false},
      {at("missing.txt"), false},
      {socketPath, false},
      {"/dev/zero", false},
  };
  for (const auto& c : cases) {
    auto info = regularFileAt(c.path);
    EXPECT_EQ(info.has_value(), c.readable) << c.path;
    if (info) {
      EXPECT_EQ(info->size, 5u);
      // The cap equals the size of "hello", so a file exactly at its cap is still read.
      EXPECT_EQ(readRegularFile(*info, 5), "hello") << c.path;
    }
  }
  close(sock);
}

TEST_F(RegularFileTest, ReadingChecksTheOpenedFileAgain) {
  auto info = regularFileAt(make("grow.txt", "12345"));
  ASSERT_TRUE(info);
  EXPECT_FALSE(readRegularFile(*info, 4));  // larger than allowed

  // Replaced by a FIFO after it was looked at: refused at once, no waiting for a writer.
  std::filesystem::remove(info->path);
  ASSERT_EQ(mkfifo(info->path.c_str(), 0600), 0);
  // The generous cap rules out size as the reason; the refusal must come from the kind of file.
  EXPECT_FALSE(readRegularFile(*info, 100));
}

TEST_F(RegularFileTest, AFileThatGrowsPastTheCapAfterOpeningIsRefused) {
  auto info = regularFileAt(make("grow.txt", "12345"));
  ASSERT_TRUE(info);
  auto opened = OpenedFile::open(*info, 5);
  ASSERT_TRUE(opened);
  // Appending keeps the same file, so the one already opened grows from 5 to 6 bytes, past its cap
  // of 5. The check at opening has passed by then, and readToEnd has to notice the growth itself.
  std::ofstream(info->path, std::ios::app) << "6";
  EXPECT_FALSE(opened->readToEnd());
  EXPECT_EQ(opened->failure().kind, FileFailure::Kind::tooLarge);
}

}  // namespace
}  // namespace brindlet::drop
