// One browser per profile: a second start hands its addresses to the running
// browser and ends; without a session bus the profile's lock refuses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "main/session_keeper.h"
#include "platform/base/gobject_ref.h"
#include "platform/profile/paths.h"
#include "tests/fixtures/main_loop.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/test_server.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

// The kept addresses and front tab (titles and histories are not looked at here).
std::optional<SessionTabs> KeptTabs() {
  auto record = ReadSessionFile(SessionFile(paths::DataDir()));
  if (!record) return std::nullopt;
  record->tabs.details.clear();
  return record->tabs;
}

void ForgetSessions() {
  std::error_code ignored;
  fs::remove(SessionFile(paths::DataDir()), ignored);
  fs::remove(OfferedSessionFile(paths::DataDir()), ignored);
}

fs::path RuntimeFolderWithoutBus() {
  fs::path runtime = paths::DataDir().parent_path() / "runtime-without-bus";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  return runtime;
}

// A second browser on the profile was refused: it said why and loaded nothing.
void ExpectRefused(ProgramRun& second, int status, TestServer& server) {
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  EXPECT_NE(second.Errors().find("正在使用这个用户资料"), std::string::npos) << second.Errors();
  EXPECT_EQ(server.Hits("/title"), 0);
}

TEST(SingleInstanceTest, ASecondStartHandsItsAddressToTheRunningBrowserAndEnds) {
  TestServer server;
  ForgetSessions();
  ProgramRun first({});
  ASSERT_TRUE(RunUntil([] { return KeptTabs().has_value(); }, "the first browser to come up"));

  const std::string handed = server.Url("/title?t=handed");
  ProgramRun second({handed});
  EXPECT_EQ(second.WaitForExit(std::chrono::seconds(20)), 0) << second.Errors();
  // The address is a tab of the first browser, after the one in front, and in front itself.
  EXPECT_TRUE(RunUntil(
      [&] {
        return KeptTabs() == SessionTabs{{"about:blank", handed}, 1} && server.Hits("/title") == 1;
      },
      "the handed-over address to open in the first browser"));

  // Started with nothing, a later start only brings the window up.
  ProgramRun third({});
  EXPECT_EQ(third.WaitForExit(std::chrono::seconds(20)), 0) << third.Errors();
  EXPECT_FALSE(first.Ended()) << first.Errors();
  EXPECT_EQ(KeptTabs()->addresses.size(), 2u);
  ForgetSessions();
}

TEST(SingleInstanceTest, WithoutASessionBusTheProfileLockRefusesASecondBrowser) {
  TestServer server;
  ForgetSessions();
  // The bus is where a session's would be, in a runtime folder that has
  // none: nothing answers there. (With no address at all, GLib starts a bus
  // for the display where dbus-launch is installed; see below.)
  const fs::path runtime = RuntimeFolderWithoutBus();
  const std::map<std::string, std::optional<std::string>> no_bus{
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime / "bus").string()}, {"XDG_RUNTIME_DIR", runtime.string()}};
  ProgramRun first({}, no_bus);
  ASSERT_TRUE(RunUntil([] { return KeptTabs().has_value(); }, "the first browser to come up"));
  ProgramRun second({server.Url("/title?t=refused")}, no_bus);
  ExpectRefused(second, second.WaitForExit(std::chrono::seconds(30)), server);
  EXPECT_FALSE(first.Ended()) << first.Errors();
  ForgetSessions();
}

// A desktop session without a bus address: GLib then starts a bus for the
// display (dbus-launch, from dbus-x11) where it can, which later starts on
// that display share. Either way one profile never gets two browsers.
TEST(SingleInstanceTest, WithoutABusAddressASecondStartOnTheSameDisplayNeverRunsASecondBrowser) {
  TestServer server;
  ForgetSessions();
  const fs::path runtime = RuntimeFolderWithoutBus();
  const std::map<std::string, std::optional<std::string>> no_address{{"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                                                                     {"XDG_RUNTIME_DIR", runtime.string()}};
  ProgramRun first({}, no_address);
  ASSERT_TRUE(RunUntil([] { return KeptTabs().has_value(); }, "the first browser to come up"));
  const std::string handed = server.Url("/title?t=handed");
  ProgramRun second({handed}, no_address);
  const int status = second.WaitForExit(std::chrono::seconds(30));
  GCharPtr launcher(g_find_program_in_path("dbus-launch"));
  if (launcher) {
    EXPECT_EQ(status, 0) << second.Errors();
    EXPECT_TRUE(RunUntil(
        [&] {
          return KeptTabs() == SessionTabs{{"about:blank", handed}, 1};
        },
        "the handed-over address to open in the first browser"));
  } else {
    ExpectRefused(second, status, server);
  }
  EXPECT_FALSE(first.Ended()) << first.Errors();
  ForgetSessions();
}

}  // namespace
}  // namespace velnor::testing
