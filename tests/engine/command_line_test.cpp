// The program started from the command line: --screenshot says honestly
// whether it saved the picture, and does not wait for ever.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fixtures/main_loop.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_home.h"
#include "tests/fixtures/test_server.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string errors;
};

// Runs the program with `arguments`, serving pages meanwhile, until it ends.
Outcome RunProgram(const std::vector<std::string>& arguments) {
  ProgramRun program(arguments);
  const int status = program.WaitForExit(std::chrono::seconds(120));
  return {status, program.Errors()};
}

TEST(CommandLine, TheScreenshotIsSavedOrTheProgramSaysWhyAndFails) {
  TestServer server;
  const fs::path shots = UseTemporaryHome() / "shots";
  fs::create_directories(shots);

  const Outcome saved = RunProgram({"--screenshot", (shots / "page.png").string(), server.Url("/title?t=shot")});
  EXPECT_EQ(saved.status, 0) << saved.errors;
  EXPECT_GT(fs::file_size(shots / "page.png"), 0u);

  const Outcome unsaved =
      RunProgram({"--screenshot", (shots / "missing" / "page.png").string(), server.Url("/title?t=x")});
  EXPECT_NE(unsaved.status, 0);
  EXPECT_NE(unsaved.errors.find("cannot save the screenshot"), std::string::npos) << unsaved.errors;

  // A page that never completes is given up on after the wait.
  const Outcome stuck = RunProgram(
      {"--screenshot", (shots / "stuck.png").string(), "--screenshot-wait", "3", server.Url("/slow?ms=600000")});
  EXPECT_NE(stuck.status, 0);
  EXPECT_NE(stuck.errors.find("did not complete within 3 s"), std::string::npos) << stuck.errors;
  EXPECT_TRUE(fs::exists(shots / "stuck.png"));
}

}  // namespace
}  // namespace velnor::testing
