// The recognition engine loads on first use, with the thread limit the entry point set, and the
// program is never started a second time for it.

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string runProbe(const char* limit) {
  std::vector<std::string> words{RECOGNITION_START_PROBE, BRINDLET_RECOGNITION_MODULE};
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
  EXPECT_TRUE(ran && g_spawn_check_wait_status(status, nullptr)) << printed;
  return printed;
}

TEST(RecognitionStartTest, TheEngineLoadsOnFirstUseWithOneThreadAndNoSecondStart) {
  // Started without the variable and never re-executed with it; nothing of the engine is
  // mapped until the first use, and then its runtime holds to one thread.
  EXPECT_EQ(runProbe(nullptr), "unset\nnot mapped\nmapped\n1\n");
}

TEST(RecognitionStartTest, ALimitAlreadyGivenIsKept) {
  EXPECT_EQ(runProbe("3"), "3\nnot mapped\nmapped\n3\n");
}

}  // namespace
