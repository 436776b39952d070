#pragma once
// Non-owning references that know when their target is gone.
//
// An object that others may point at without owning it keeps a LifetimeToken.
// A WeakRef made from it answers null once the object has been destroyed, so a
// reference held across a nested main loop can be checked before use.
#include <memory>

namespace velnor {

class LifetimeToken {
 public:
  LifetimeToken() : alive_(std::make_shared<char>(0)) {}
  LifetimeToken(const LifetimeToken&) = delete;
  LifetimeToken& operator=(const LifetimeToken&) = delete;
  ~LifetimeToken() = default;

  std::weak_ptr<char> Watch() const { return alive_; }

 private:
  std::shared_ptr<char> alive_;
};

template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}  // NOLINT: a null reference reads naturally
  WeakRef(T* target)          // NOLINT: implicit, like a plain pointer
      : target_(target), watch_(target ? target->Lifetime().Watch() : std::weak_ptr<char>{}) {}

  T* get() const { return watch_.expired() ? nullptr : target_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  void reset() { *this = WeakRef(); }

  // True when this reference was made from `other`, alive or not.
  bool Names(const T* other) const { return target_ == other; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<char> watch_;
};

}  // namespace velnor
