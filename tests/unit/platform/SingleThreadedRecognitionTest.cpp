/*
 * Runs a probe program as a child process and compares all it prints: the thread limit it sees,
 * then its arguments, one a line. Without a limit in the environment the probe reports 1, and a
 * limit given beforehand comes through unchanged.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the probe with the given OMP_THREAD_LIMIT (or none) and returns what it printed.
std::string runProbe(const char* limit) {
  // The space in the first argument would show up as an extra line if arguments were split again
  // on the way.
  std::vector<std::string> words{RECOGNITION_ENVIRONMENT_PROBE, "first arg", "--second"};
  std::vector<char*> argv;
  for (auto& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  gchar** env = g_get_environ();
  env = limit ? g_environ_setenv(env, "OMP_THREAD_LIMIT", limit, TRUE)
              : g_environ_unsetenv(env, "OMP_THREAD_LIMIT");
  gchar* out = nullptr;
  gint status = -1;
  const bool ran = g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                                nullptr, &status, nullptr);
  g_strfreev(env);
  std::string printed = ran && out ? out : "";
  g_free(out);
  EXPECT_TRUE(ran && g_spawn_check_wait_status(status, nullptr));
  return printed;
}

TEST(SingleThreadedRecognitionTest, StartsAgainWithTheLimitInItsEnvironmentAndTheSameArguments) {
  EXPECT_EQ(runProbe(nullptr), "1\nfirst arg\n--second\n");
}

TEST(SingleThreadedRecognitionTest, ALimitAlreadyGivenIsKept) {
  EXPECT_EQ(runProbe("3"), "3\nfirst arg\n--second\n");
}

}  // namespace
