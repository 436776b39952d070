// One browser per profile: a second start hands its addresses to the running
// browser and ends; without a session bus the profile's lock refuses it.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "main/session_keeper.h"
#include "platform/gobject_ref.h"
#include "platform/paths.h"
#include "tests/fixtures/main_loop.h"
#include "tests/fixtures/test_server.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

class Program {
 public:
  Program(const std::vector<std::string>& arguments, const std::map<std::string, std::optional<std::string>>& environment = {}) {
    auto launcher = GObjectRef<GSubprocessLauncher>::Adopt(g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE)));
    for (const auto& [name, value] : environment) {
      if (value) {
        g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value->c_str(), TRUE);
      } else {
        g_subprocess_launcher_unsetenv(launcher.get(), name.c_str());
      }
    }
    std::vector<const char*> argv{VELNOR_PROGRAM};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GErrorOut error;
    process_ = GObjectRef<GSubprocess>::Adopt(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
    if (!process_) {
      ADD_FAILURE() << "cannot start " << VELNOR_PROGRAM << ": " << error.message();
      return;
    }
    g_subprocess_communicate_utf8_async(
        process_.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* self = static_cast<Program*>(data);
          char* errors = nullptr;
          g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, nullptr, &errors, nullptr);
          self->errors_ = errors ? errors : "";
          g_free(errors);
          self->ended_ = true;
        },
        this);
  }
  ~Program() {
    if (!process_) return;
    if (!ended_) g_subprocess_force_exit(process_.get());
    RunUntil([this] { return ended_; }, "the program to end");
  }

  // Waits up to `limit` for the program to end; its exit status, or -1.
  int WaitForExit(std::chrono::milliseconds limit) {
    if (!process_ || !RunUntil([this] { return ended_; }, "the program to end", limit)) return -1;
    g_subprocess_wait(process_.get(), nullptr, nullptr);
    return g_subprocess_get_if_exited(process_.get()) ? g_subprocess_get_exit_status(process_.get()) : -1;
  }
  bool Ended() const { return ended_; }
  const std::string& Errors() const { return errors_; }

 private:
  GObjectRef<GSubprocess> process_;
  bool ended_ = false;
  std::string errors_;
};

std::optional<SessionTabs> KeptTabs() {
  auto record = ReadSessionFile(SessionFile(paths::DataDir()));
  return record ? std::optional(record->tabs) : std::nullopt;
}

void ForgetSessions() {
  std::error_code ignored;
  fs::remove(SessionFile(paths::DataDir()), ignored);
  fs::remove(OfferedSessionFile(paths::DataDir()), ignored);
}

TEST(SingleInstanceTest, ASecondStartHandsItsAddressToTheRunningBrowserAndEnds) {
  TestServer server;
  ForgetSessions();
  Program first({});
  ASSERT_TRUE(RunUntil([] { return KeptTabs().has_value(); }, "the first browser to come up"));

  const std::string handed = server.Url("/title?t=handed");
  Program second({handed});
  EXPECT_EQ(second.WaitForExit(std::chrono::seconds(5)), 0) << second.Errors();
  // The address is a tab of the first browser, after the one in front, and in front itself.
  EXPECT_TRUE(RunUntil(
      [&] { return KeptTabs() == SessionTabs{{"about:blank", handed}, 1} && server.Hits("/title") == 1; },
      "the handed-over address to open in the first browser"));

  // Started with nothing, a later start only brings the window up.
  Program third({});
  EXPECT_EQ(third.WaitForExit(std::chrono::seconds(5)), 0) << third.Errors();
  EXPECT_FALSE(first.Ended()) << first.Errors();
  EXPECT_EQ(KeptTabs()->addresses.size(), 2u);
  ForgetSessions();
}

TEST(SingleInstanceTest, WithoutASessionBusTheProfileLockRefusesASecondBrowser) {
  TestServer server;
  ForgetSessions();
  // No bus address, and no bus in the runtime folder either.
  const fs::path runtime = paths::DataDir().parent_path() / "runtime-without-bus";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const std::map<std::string, std::optional<std::string>> no_bus{{"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                                                                 {"XDG_RUNTIME_DIR", runtime.string()}};
  Program first({}, no_bus);
  ASSERT_TRUE(RunUntil([] { return KeptTabs().has_value(); }, "the first browser to come up"));
  Program second({server.Url("/title?t=refused")}, no_bus);
  const int status = second.WaitForExit(std::chrono::seconds(30));
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  EXPECT_NE(second.Errors().find("正在使用这个用户资料"), std::string::npos) << second.Errors();
  EXPECT_EQ(server.Hits("/title"), 0);
  EXPECT_FALSE(first.Ended()) << first.Errors();
  ForgetSessions();
}

}  // namespace
}  // namespace velnor::testing
