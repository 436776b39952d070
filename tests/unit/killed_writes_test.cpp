// The browser killed (SIGKILL) at random moments while it writes history,
// favorites and settings: the next start finds every store whole and every
// write that had returned still there.
//
// Each round forks a writer that reports every write that returned on a
// pipe, kills it after a random number of writes and a random delay, and
// checks the files as the next start would find them. Set VELNOR_KILL_SEED
// to replay a failing run.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/profile/history_store.h"
#include "platform/registry/registry.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "shell/favorites_files.h"
#include "tests/unit/scratch_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using Report = std::function<void(const std::string& line)>;

constexpr int kRounds = 30;
// Each round kills the writer after up to this many writes (0: while it
// opens its store) and a little while more, to land inside the next one.
constexpr int kMaxWritesBeforeKill = 20;
constexpr int kMaxDelayUs = 3'000;

unsigned SeedOfThisRun() {
  if (const char* given = std::getenv("VELNOR_KILL_SEED"))
    return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  return std::random_device{}();
}

void WriteWhole(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) ::_exit(3);
    done += static_cast<std::size_t>(wrote);
  }
}

// Runs `writer` in a child process and kills it `delay` after it has
// reported `writes` writes (counted in writes, not time, so that a loaded
// machine still kills it in the middle of its work); returns the lines it
// reported before it died. A line is one write() shorter than PIPE_BUF, so
// it arrives whole or not at all.
std::vector<std::string> WriteUntilKilled(int writes, std::chrono::microseconds delay,
                                          const std::function<void(const Report&)>& writer) {
  int ends[2];
  if (::pipe(ends) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    writer([fd = ends[1]](const std::string& line) { WriteWhole(fd, line + "\n"); });
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string received;
  const auto lines_received = [&] { return static_cast<int>(std::count(received.begin(), received.end(), '\n')); };
  const auto read_some = [&] {
    char buffer[4096];
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
    return got > 0;
  };
  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  std::optional<Clock::time_point> kill_at;
  if (writes == 0) kill_at = Clock::now() + delay;
  for (auto now = Clock::now(); now < (kill_at ? *kill_at : give_up); now = Clock::now()) {
    pollfd readable{ends[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>((kill_at ? *kill_at : give_up) - now);
    if (::poll(&readable, 1, static_cast<int>(left.count()) + 1) > 0 && !read_some()) break;
    if (!kill_at && lines_received() >= writes) kill_at = Clock::now() + delay;
  }
  EXPECT_TRUE(kill_at) << "the writer made " << lines_received() << " of " << writes << " writes in 20 s";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (read_some()) {
  }
  ::close(ends[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own: " << status;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = received.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(received.substr(start, end - start));
  return lines;
}

class KilledWritesTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = velnor::testing::ScratchDir(); }

  // Kills a writer kRounds times at random moments; `check` sees the lines
  // every round reported so far.
  void KillRepeatedly(const std::function<void(int round, const Report&)>& writer,
                      const std::function<void(const std::vector<std::string>& reported)>& check) {
    const unsigned seed = SeedOfThisRun();
    SCOPED_TRACE("VELNOR_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> writes(0, kMaxWritesBeforeKill);
    std::uniform_int_distribution<int> delay_us(0, kMaxDelayUs);
    std::vector<std::string> reported;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const int writes_before = writes(random);
      const auto delay = std::chrono::microseconds(delay_us(random));
      for (std::string& line :
           WriteUntilKilled(writes_before, delay, [&](const Report& report) { writer(round, report); }))
        reported.push_back(std::move(line));
      check(reported);
    }
  }

  fs::path dir_;
};

TEST_F(KilledWritesTest, HistoryKeepsEveryCommittedVisitAndStaysWhole) {
  const fs::path file = dir_ / "history.sqlite";
  KillRepeatedly(
      [&](int round, const Report& report) {
        platform::HistoryStore store(file);
        for (int i = 0;; ++i) {
          const std::string url = "http://r" + std::to_string(round) + ".example/page" + std::to_string(i);
          if (store.RecordVisit(url, std::string(300, 't'), std::chrono::system_clock::now())) report(url);
        }
      },
      [&](const std::vector<std::string>& reported) {
        if (!fs::exists(file)) {  // killed before the store was made
          ASSERT_TRUE(reported.empty());
          return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        std::string integrity;
        std::set<std::string> stored;
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
              *static_cast<std::string*>(out) += values[0] ? values[0] : "";
              return 0;
            },
            &integrity, nullptr);
        sqlite3_exec(
            db, "SELECT url FROM visits",
            [](void* out, int, char** values, char**) {
              static_cast<std::set<std::string>*>(out)->insert(values[0]);
              return 0;
            },
            &stored, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(integrity, "ok");
        for (const std::string& url : reported) ASSERT_TRUE(stored.count(url)) << url << " was committed and is lost";
        // The next start uses the store as it is, not a new one.
        platform::HistoryStore next(file);
        EXPECT_TRUE(next.Usable());
        EXPECT_EQ(next.VisitCount(), static_cast<std::int64_t>(stored.size()));
      });
}

TEST_F(KilledWritesTest, EverySavedFavoriteIsWholeUnderItsName) {
  const fs::path folder = dir_ / "Favorites";
  fs::create_directories(folder);
  const fs::path replaced = folder / "replaced.url";
  KillRepeatedly(
      [&](int round, const Report& report) {
        for (int i = 0;; ++i) {
          const std::string url = "http://r" + std::to_string(round) + ".example/" + std::to_string(i);
          const platform::FavoritesFileResult added = platform::AddUrlFavorite(folder, "page", url);
          if (added.ok()) report(added.path.string() + "\t" + url);
          // An existing shortcut given a new address.
          if (platform::WriteUrlShortcut(replaced, url)) report(replaced.string() + "\t" + url);
        }
      },
      [&](const std::vector<std::string>& reported) {
        std::map<fs::path, std::string> expected;  // the last address reported for each file
        for (const std::string& line : reported) {
          const std::size_t tab = line.find('\t');
          expected[line.substr(0, tab)] = line.substr(tab + 1);
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
          const std::string name = entry.path().filename().string();
          if (name.starts_with(".")) continue;  // a temporary file, hidden and never under a final name
          ASSERT_NE(platform::ReadUrlShortcutFile(entry.path()), "") << name << " is not a whole shortcut";
        }
        for (const auto& [file, url] : expected) {
          const std::string stored = platform::ReadUrlShortcutFile(file);
          if (file == replaced) {
            // Rewritten after it was reported: holds that address or a later one.
            ASSERT_NE(stored, "") << file;
          } else {
            ASSERT_EQ(stored, url) << file;
          }
        }
      });
}

TEST_F(KilledWritesTest, TheSettingsFileParsesAndHoldsEveryValueWritten) {
  const fs::path file = dir_ / "user.reg";
  constexpr const char* kKey = "Software\\Velnor\\Killed";
  KillRepeatedly(
      [&](int round, const Report& report) {
        platform::Hive hive(file);
        platform::TRegistry registry(platform::HKEY_CURRENT_USER, hive);
        if (!registry.OpenKey(kKey, true)) ::_exit(4);
        for (int i = 0;; ++i) {
          const std::string name = "r" + std::to_string(round) + "v" + std::to_string(i);
          registry.WriteString(name, std::string(100, 'v') + name);
          report(name);
        }
      },
      [&](const std::vector<std::string>& reported) {
        platform::Hive hive(file);
        ASSERT_FALSE(hive.Damaged());
        platform::TRegistry registry(platform::HKEY_CURRENT_USER, hive);
        if (!registry.OpenKeyReadOnly(kKey)) {
          ASSERT_TRUE(reported.empty()) << "values were written and their key is lost";
          return;
        }
        for (const std::string& name : reported)
          ASSERT_EQ(registry.ReadString(name), std::string(100, 'v') + name) << name << " was written and is lost";
      });
}

}  // namespace
}  // namespace velnor
