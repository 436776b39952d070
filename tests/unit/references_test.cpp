// Non-owning and counted references: the two ways the browser holds on to
// tabs and page objects it does not own outright.
#include <gtest/gtest.h>

#include <optional>

#include "platform/base/lifetime.h"
#include "platform/base/ref_counted.h"

namespace velnor {
namespace {

struct Target {
  LifetimeToken token;
  const LifetimeToken& Lifetime() const { return token; }
};

TEST(WeakRef, AnswersNullOnceTheTargetIsGone) {
  std::optional<Target> target(std::in_place);
  WeakRef<Target> ref(&*target);
  WeakRef<Target> copy = ref;  // NOLINT(performance-unnecessary-copy-initialization): a copy is what is tested
  EXPECT_EQ(ref.get(), &*target);
  EXPECT_TRUE(ref.Names(&*target));
  target.reset();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_FALSE(ref);
}

struct Counted : RefCounted {
  explicit Counted(int* destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++*destroyed_; }
  int* destroyed_;
};

TEST(RefPtr, DestroysWithTheLastHolder) {
  int destroyed = 0;
  RefPtr<Counted> first = MakeRef<Counted>(&destroyed);
  {
    RefPtr<Counted> second = first;
    EXPECT_EQ(first->RefCount(), 2u);
    first.reset();
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace velnor
