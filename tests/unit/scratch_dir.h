#pragma once
// A fresh, empty folder for the running test, inside the process's temporary
// home, named after the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fixtures/temp_home.h"

namespace velnor::testing {

inline std::filesystem::path ScratchDir() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  std::filesystem::path dir = UseTemporaryHome() / "scratch" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace velnor::testing
