/*
 * Exercises switching start-at-login on and off through a desktop entry in an autostart folder.
 * The entry file is the shared state: a test writes or removes it, asks a LoginItem for its status
 * or applies a change, then reads the file back with GLib's key file parser. An empty optional
 * from apply means success, including when there was nothing to do. Apart from the
 * default-constructed item, which is only queried, the work stays inside a temporary folder.
 */
#include "LoginItem.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>

#include "FileContents.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

using testing::TemporaryFolder;

class LoginItemTest : public ::testing::Test {
 protected:
  // Neither "config" nor "autostart" exists when a test begins, so turning the item on has to
  // create both.
  std::filesystem::path autostart() const { return folder.path() / "config" / "autostart"; }
  // A new item is built on each call, so a status can only come from what is on disk, not from
  // what an earlier object remembered. The space in the binary's path makes quoting necessary.
  LoginItem item() const { return LoginItem(autostart(), "/opt/My Apps/brindlet"); }

  // Returns the Exec value with the key file's own escapes undone but its quoting and "%%" still
  // in place. It is empty when the file cannot be loaded or has no such key.
  std::string execLine() const {
    GKeyFile* file = g_key_file_new();
    std::string exec;
    if (g_key_file_load_from_file(file, item().entryPath().c_str(), G_KEY_FILE_NONE, nullptr)) {
      gchar* value = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
      exec = value ? value : "";
      g_free(value);
    }
    g_key_file_free(file);
    return exec;
  }

  void writeEntry(const std::string& contents) const {
    std::filesystem::create_directories(autostart());
    // The temporary stream closes at the end of the statement, so the contents are on file before
    // the next read. An existing entry is replaced.
    std::ofstream(item().entryPath()) << contents;
  }

  TemporaryFolder folder{"brindlet-login"};
};

TEST_F(LoginItemTest, TurningItOnWritesAnEntryThatStartsTheRunningBinary) {
  EXPECT_EQ(item().status(), LoginItem::Status::notRegistered);
  EXPECT_EQ(item().apply(true), std::nullopt);
  EXPECT_EQ(item().status(), LoginItem::Status::enabled);
  EXPECT_EQ(execLine(), "\"/opt/My Apps/brindlet\"");
  // Written whole: nothing but the entry is left in the folder.
  std::vector<std::string> names;
  // A leftover temporary file from the writing would appear in this list.
  for (const auto& entry : std::filesystem::directory_iterator(autostart())) {
    names.push_back(entry.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"brindlet.desktop"});
}

TEST_F(LoginItemTest, CharactersTheEntryFormatReservesReachTheLauncherUnchanged) {
  const std::string binary = "/opt/a \"b\" $c`d\\e%f/brindlet";
  const LoginItem odd(autostart(), binary);
  ASSERT_EQ(odd.apply(true), std::nullopt);
  // A launcher expands "%%" to "%", then splits the line with the shell's quoting rules.
  std::string exec = execLine();
  // One "%" of each pair is removed and the search resumes after the one that stays, so "e%%f"
  // becomes "e%f" and four in a row become two, not one.
  for (auto at = exec.find("%%"); at != std::string::npos; at = exec.find("%%", at + 1)) {
    exec.erase(at, 1);
  }
  gchar** argv = nullptr;
  // The path holds a space, quotes, a dollar sign, a backquote and a backslash, yet it must come
  // out as a single argument equal to the original.
  ASSERT_TRUE(g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) << exec;
  EXPECT_EQ(g_strv_length(argv), 1u);
  EXPECT_EQ(std::string(argv[0]), binary);
  g_strfreev(argv);
}

TEST_F(LoginItemTest, TheDefaultEntryNamesThisProcessByAbsolutePath) {
  // This item points at the real autostart folder of whoever runs the tests, so it must only be
  // queried; apply would change their login settings.
  const LoginItem current;
  EXPECT_EQ(current.entryPath().filename(), "brindlet.desktop");
  EXPECT_EQ(current.entryPath().parent_path().filename(), "autostart");
  EXPECT_NE(current.status(), LoginItem::Status::notFound);
}

TEST_F(LoginItemTest, TurningItOnWhileEnabledLeavesTheEntryAlone) {
  writeEntry("[Desktop Entry]\nType=Application\nName=Mine\nExec=/elsewhere/brindlet\n");
  EXPECT_EQ(item().apply(true), std::nullopt);
  // The foreign Exec line is still there, which shows that an enabled entry is not rewritten with
  // this binary's path.
  EXPECT_EQ(execLine(), "/elsewhere/brindlet");
}

TEST_F(LoginItemTest, AnEntrySwitchedOffInTheDesktopWaitsForApproval) {
  writeEntry("[Desktop Entry]\nType=Application\nExec=/elsewhere/brindlet\nHidden=true\n");
  EXPECT_EQ(item().status(), LoginItem::Status::requiresApproval);
  // Counts as not registered when turning on: written anew.
  EXPECT_EQ(item().apply(true), std::nullopt);
  EXPECT_EQ(item().status(), LoginItem::Status::enabled);
  // Counts as registered when turning off: deleted.
  writeEntry("[Desktop Entry]\nType=Application\nExec=/elsewhere/brindlet\nHidden=true\n");
  EXPECT_EQ(item().apply(false), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(item().entryPath()));
}

TEST_F(LoginItemTest, AnEntrySwitchedOffByGnomeWaitsForApprovalAndIsWrittenEnabled) {
  const std::string entry = "[Desktop Entry]\nType=Application\nExec=/elsewhere/brindlet\n";
  struct Row {
    std::string key;
    LoginItem::Status status;
  };
  // Of the values tried, only "false" under the GNOME key switches the entry off; "maybe" leaves
  // it enabled, as does "Hidden=false".
  for (const Row& row :
       {Row{"X-GNOME-Autostart-enabled=false\n", LoginItem::Status::requiresApproval},
        Row{"X-GNOME-Autostart-enabled=true\n", LoginItem::Status::enabled},
        Row{"X-GNOME-Autostart-enabled=maybe\n", LoginItem::Status::enabled},
        Row{"Hidden=false\n", LoginItem::Status::enabled}}) {
    writeEntry(entry + row.key);
    EXPECT_EQ(item().status(), row.status) << row.key;
  }
  writeEntry(entry + "X-GNOME-Autostart-enabled=false\n");
  EXPECT_EQ(item().apply(true), std::nullopt);
  EXPECT_EQ(item().status(), LoginItem::Status::enabled);
  // The Exec line now names this item's binary, so the entry was replaced whole instead of having
  // its switch flipped.
  EXPECT_EQ(execLine(), "\"/opt/My Apps/brindlet\"");
}

TEST_F(LoginItemTest, ABinaryReplacedWhileRunningIsNamedByItsInstalledPath) {
  const auto installed = folder.path() / "lib" / "brindlet";
  std::filesystem::create_directories(installed.parent_path());
  std::ofstream(installed) << "binary";
  // Linux adds " (deleted)" to the target of /proc/self/exe once the running file has been
  // unlinked, as happens when a package upgrade replaces it.
  const std::string deleted = installed.string() + " (deleted)";
  EXPECT_EQ(LoginItem::installedBinary(installed), installed);
  EXPECT_EQ(LoginItem::installedBinary(deleted), installed);
  // Removed, not replaced: nothing to start.
  std::filesystem::remove(installed);
  // An empty path is the answer whenever no file exists at the installed place, with or without
  // the suffix.
  EXPECT_EQ(LoginItem::installedBinary(deleted), std::filesystem::path());
  EXPECT_EQ(LoginItem::installedBinary(installed), std::filesystem::path());
}

TEST_F(LoginItemTest, TurningItOffDeletesTheEntryAndOffWhileAbsentDoesNothing) {
  ASSERT_EQ(item().apply(true), std::nullopt);
  EXPECT_EQ(item().apply(false), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(item().entryPath()));
  EXPECT_EQ(item().status(), LoginItem::Status::notRegistered);

  // Turning off must not create folders on the way: even the parent "never" has to stay absent.
  const LoginItem elsewhere(folder.path() / "never" / "autostart", "/opt/brindlet");
  EXPECT_EQ(elsewhere.apply(false), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "never"));
}

TEST_F(LoginItemTest, AnUnwritableAutostartFolderGivesOneErrorPerAttempt) {
  // A file where the folder should be: refused even for root.
  std::filesystem::create_directories(autostart().parent_path());
  std::ofstream(autostart()) << "not a folder";
  const auto error = item().apply(true);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->domain(), "Brindlet.LoginItem");
  EXPECT_EQ(error->code(), 1);
  EXPECT_EQ(error->description(), "err.launchAtLogin");
  // The failed attempt must leave the file that stands in its way as it was.
  EXPECT_EQ(readFileContents(autostart()), "not a folder");
  // Turning it off then finds nothing registered and reports nothing.
  EXPECT_EQ(item().apply(false), std::nullopt);
}

TEST_F(LoginItemTest, WithoutANameForTheBinaryOnlyTurningOnFails) {
  // An empty path stands for a binary whose location is unknown. Turning off still succeeds
  // because it needs no path.
  const LoginItem nameless(autostart(), "");
  EXPECT_EQ(nameless.status(), LoginItem::Status::notFound);
  EXPECT_EQ(nameless.apply(false), std::nullopt);
  ASSERT_TRUE(nameless.apply(true).has_value());
  EXPECT_FALSE(std::filesystem::exists(nameless.entryPath()));
}

}  // namespace
}  // namespace brindlet
