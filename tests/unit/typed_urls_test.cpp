// The list of typed addresses kept in the hive: two processes recording at the
// same time (the browser and a second start, or two windows) lose nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/registry/browser_settings.h"
#include "platform/registry/registry.h"

namespace velnor {
namespace {

std::vector<std::string> TypedUrls() {
  std::vector<std::string> list;
  platform::TRegistry registry(platform::HKEY_CURRENT_USER);
  if (!registry.OpenKeyReadOnly(browser_settings::kTypedUrlsKey)) return list;
  for (const std::string& name : registry.GetValueNames()) list.push_back(registry.ReadString(name));
  return list;
}

// Forks a writer that waits on `start` and then records `count` addresses of
// its own; it exits 0 when every record succeeded.
pid_t StartWriter(int start, const std::string& who, int count) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  char go = 0;
  int status = ::read(start, &go, 1) == 1 ? 0 : 2;
  for (int i = 0; i < count && status == 0; ++i) {
    try {
      browser_settings::RecordTypedUrl("http://" + who + std::to_string(i) + ".example/");
    } catch (...) {
      status = 1;
    }
  }
  ::_exit(status);
}

TEST(TypedUrls, TwoProcessesRecordingAtOnceLoseNoAddress) {
  // Both writers together stay within the list's length, so every address
  // they record must still be there; rounds give a lost update more chances.
  constexpr int kEach = browser_settings::kMaxTypedUrls / 2;
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    browser_settings::ClearTypedUrls();
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t first = StartWriter(pipe_ends[0], "first", kEach);
    const pid_t second = StartWriter(pipe_ends[0], "second", kEach);
    ::close(pipe_ends[0]);
    ASSERT_EQ(::write(pipe_ends[1], "gg", 2), 2);  // both start at once
    ::close(pipe_ends[1]);
    for (pid_t writer : {first, second}) {
      int status = -1;
      ASSERT_EQ(::waitpid(writer, &status, 0), writer);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }

    const std::vector<std::string> list = TypedUrls();
    const std::set<std::string> kept(list.begin(), list.end());
    EXPECT_EQ(kept.size(), list.size()) << "an address is listed twice";
    for (const char* who : {"first", "second"})
      for (int i = 0; i < kEach; ++i) {
        const std::string address = "http://" + std::string(who) + std::to_string(i) + ".example/";
        EXPECT_TRUE(kept.contains(address)) << address << " was lost";
      }
    // Each writer's own addresses stay newest first.
    std::vector<int> order;
    for (const std::string& address : list)
      if (address.starts_with("http://first")) order.push_back(std::stoi(address.substr(12)));
    EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend()));
  }
}

}  // namespace
}  // namespace velnor
