// How many processors the browser counts: its affinity and its quota.
#include "platform/process/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>

namespace velnor {
namespace {

// Checks the two limits apart: quota figures go through functions that depend only on their
// arguments, while the affinity test narrows the running thread's own mask and asks again. A quota
// is divided by its period and rounded up, so 150000 over 100000 gives 2.
TEST(ProcessorsTest, AQuotaAllowsItsProcessorsRoundedUp) {
  struct Case {
    const char* cpu_max;
    std::optional<unsigned> processors;
  };
  const Case cases[] = {
      {"max 100000", std::nullopt},
      {"max 100000\n", std::nullopt},
      {"200000 100000", 2u},
      {"200000 100000\n", 2u},
      {"150000 100000", 2u},
      {"50000 100000", 1u},
      {"1 100000", 1u},
      {"-1 100000", std::nullopt},
      {"200000 0", std::nullopt},
      {"", std::nullopt},
      {"200000", std::nullopt},
      {"2x0000 100000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessorsOfCpuMax(c.cpu_max), c.processors) << '"' << c.cpu_max << '"';
  EXPECT_EQ(ProcessorsOfQuota(-1, 100000), std::nullopt);  // a v1 group without a quota
  EXPECT_EQ(ProcessorsOfQuota(400000, 100000), 4u);
}

// Restores the calling thread's processors when the test ends.
class AffinityScope {
 public:
  AffinityScope() {
    CPU_ZERO(&saved_);
    ok_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
  }
  ~AffinityScope() {
    // Skipped when the mask could not be read, since saved_ would then hold no processors to go
    // back to.
    if (ok_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  AffinityScope(const AffinityScope&) = delete;
  AffinityScope& operator=(const AffinityScope&) = delete;
  bool ok() const { return ok_; }
  const cpu_set_t& saved() const { return saved_; }

 private:
  cpu_set_t saved_;
  bool ok_ = false;
};

TEST(ProcessorsTest, ABrowserConfinedToOneProcessorCountsOne) {
  AffinityScope scope;
  ASSERT_TRUE(scope.ok());
  const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&scope.saved()));
  EXPECT_GE(UsableProcessors(), 1u);
  // An upper bound, not an equality, because a quota on the test machine may lower the count
  // further.
  EXPECT_LE(UsableProcessors(), allowed);
  // Takes the lowest processor in the saved mask, as processor 0 may not be allowed here. The loop
  // ends because a mask read successfully holds at least one.
  int first = 0;
  while (!CPU_ISSET(first, &scope.saved())) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableProcessors(), 1u);
}

}  // namespace
}  // namespace velnor
