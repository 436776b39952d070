// The program started from the command line: --screenshot says honestly
// whether it saved the picture, and does not wait for ever.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gobject_ref.h"
#include "tests/fixtures/main_loop.h"
#include "tests/fixtures/temp_home.h"
#include "tests/fixtures/test_server.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string errors;
};

// Runs the program with `arguments`, serving pages meanwhile, until it ends.
ProgramRun RunProgram(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{VELNOR_PROGRAM};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  GErrorOut error;
  auto process = GObjectRef<GSubprocess>::Adopt(g_subprocess_newv(
      argv.data(), static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      error.out()));
  if (!process) {
    ADD_FAILURE() << "cannot start " << VELNOR_PROGRAM << ": " << error.message();
    return {};
  }
  struct Outcome {
    bool done = false;
    std::string errors;
  } outcome;
  g_subprocess_communicate_utf8_async(
      process.get(), nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        char* errors = nullptr;
        g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, nullptr, &errors, nullptr);
        out->errors = errors ? errors : "";
        g_free(errors);
        out->done = true;
      },
      &outcome);
  RunUntil([&] { return outcome.done; }, "the program to end", std::chrono::seconds(120));
  g_subprocess_wait(process.get(), nullptr, nullptr);
  return {g_subprocess_get_if_exited(process.get()) ? g_subprocess_get_exit_status(process.get()) : -1,
          outcome.errors};
}

TEST(CommandLine, TheScreenshotIsSavedOrTheProgramSaysWhyAndFails) {
  TestServer server;
  const fs::path shots = UseTemporaryHome() / "shots";
  fs::create_directories(shots);

  const ProgramRun saved = RunProgram({"--screenshot", (shots / "page.png").string(), server.Url("/title?t=shot")});
  EXPECT_EQ(saved.status, 0) << saved.errors;
  EXPECT_GT(fs::file_size(shots / "page.png"), 0u);

  const ProgramRun unsaved = RunProgram({"--screenshot", (shots / "missing" / "page.png").string(), server.Url("/title?t=x")});
  EXPECT_NE(unsaved.status, 0);
  EXPECT_NE(unsaved.errors.find("cannot save the screenshot"), std::string::npos) << unsaved.errors;

  // A page that never completes is given up on after the wait.
  const ProgramRun stuck = RunProgram({"--screenshot", (shots / "stuck.png").string(), "--screenshot-wait", "3",
                                server.Url("/slow?ms=600000")});
  EXPECT_NE(stuck.status, 0);
  EXPECT_NE(stuck.errors.find("did not complete within 3 s"), std::string::npos) << stuck.errors;
  EXPECT_TRUE(fs::exists(shots / "stuck.png"));
}

}  // namespace
}  // namespace velnor::testing
