// The memory the machine can still give, as the kernel estimates it.
#include "platform/process/available_memory.h"

#include <gtest/gtest.h>

#include <optional>

namespace velnor {
namespace {

TEST(AvailableMemoryTest, MemAvailableIsReadInMebibytes) {
  struct Case {
    const char* meminfo;
    std::optional<std::uint64_t> mebibytes;
  };
  const Case cases[] = {
      {"MemTotal:       24567890 kB\nMemFree:        20000000 kB\nMemAvailable:   22912345 kB\n", 22375u},
      {"MemAvailable: 2048 kB", 2u},
      {"MemAvailable:   1023 kB\n", 0u},
      // Only the field that starts a line counts.
      {"XMemAvailable:  9999999 kB\nMemAvailable:   4096 kB\n", 4u},
      {"MemTotal:       24567890 kB\nMemFree:        20000000 kB\n", std::nullopt},  // kernels before 3.14
      {"MemAvailable:   many kB\n", std::nullopt},
      {"MemAvailable:   4096 MB\n", std::nullopt},
      {"MemAvailable:\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AvailableMebibytesOfMeminfo(c.meminfo), c.mebibytes) << '"' << c.meminfo << '"';
}

TEST(AvailableMemoryTest, ThisMachineSaysHowMuchIsAvailable) {
  const auto available = AvailableMebibytes();
  ASSERT_TRUE(available.has_value());
  EXPECT_GT(*available, 0u);
}

}  // namespace
}  // namespace velnor
